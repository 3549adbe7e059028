/*
 * Keeps pair counts for a large stimuli memory as it changes at both ends, so that count seldom
 * has to scan it. The memory is held as a deque of runs of one id, an open-addressing table from
 * (a, b) keys to the number of run meetings, and per-id half counts for pairs of equal ids.
 * addedNewest and removedOldest update all three in step with the memory. When keeping stops,
 * count falls back to a scan, or to a full build once the memory is large again.
 */
#include "model/memory_pairs.h"

#include <algorithm>

#include "containers/chunks.h"

// The table starts at 64 slots because home and slotOf mask with size - 1, which needs a power of
// two.
MemoryPairs::MemoryPairs() : keys_(64, kEmpty), counts_(64, 0), halves_(Chunks::kSize, 0) {}

void MemoryPairs::rebuild(const IntList& memory) {
  // Always drops the kept counts first, so a memory below kKeptFrom is scanned until count
  // rebuilds it.
  kept_ = false;
  if (memory.getSize() >= kKeptFrom) build(memory);
}

void MemoryPairs::build(const IntList& memory) {
  runs_.clear();
  std::fill(keys_.begin(), keys_.end(), kEmpty);
  used_ = 0;
  std::fill(halves_.begin(), halves_.end(), 0);
  size_ = 0;
  // Oldest first, as the memory is read.
  for (int i = memory.last - 1; i >= memory.first; --i) append(memory.items[i]);
  kept_ = true;
}

void MemoryPairs::addedNewest(int id) {
  if (kept_) append(id);
}

void MemoryPairs::append(int id) {
  ++size_;
  if (!runs_.empty() && runs_.back().id == id) {
    Run& run = runs_.back();
    ++run.length;
    // A run growing from 1 to 2 adds a half, from 2 to 3 adds none, and from 3 to 4 adds one, so
    // halves stay length / 2.
    if (run.length % 2 == 0) addHalves(id, 1);
    return;
  }
  // A new run begins, so the previous run meets it once.
  if (!runs_.empty()) addPair(runs_.back().id, id, 1);
  runs_.push_back({id, 1});
}

void MemoryPairs::removedOldest(int id) {
  if (!kept_) return;
  // Keeping stops only below kKeptUntil, under kKeptFrom, so a memory hovering near one size does
  // not rebuild at every step.
  if (--size_ < kKeptUntil || runs_.empty() || runs_.front().id != id) {
    kept_ = false;  // small again, or not the memory it followed
    return;
  }
  Run& run = runs_.front();
  // An even run loses a half when it shrinks: a run of 4 (2 halves) becomes 3 (1 half).
  if (run.length % 2 == 0) addHalves(id, -1);
  if (--run.length > 0) return;
  runs_.pop_front();
  // The emptied run no longer meets the one after it.
  if (!runs_.empty()) addPair(id, runs_.front().id, -1);
}

int MemoryPairs::count(const IntList& memory, int a, int b) {
  if (!kept_) {
    // A large memory that is not kept is built here, so later calls answer from the table.
    if (memory.getSize() < kKeptFrom) return memory.countCoocc(a, b);
    build(memory);
  }
  if (a == b) return a >= 0 && a < static_cast<int>(halves_.size()) ? halves_[a] : 0;
  const size_t slot = slotOf(key(a, b));
  return keys_[slot] == kEmpty ? 0 : counts_[slot];
}

size_t MemoryPairs::slotOf(uint64_t key) const {
  size_t slot = home(key);
  while (keys_[slot] != key && keys_[slot] != kEmpty) slot = (slot + 1) & (keys_.size() - 1);
  return slot;
}

void MemoryPairs::addPair(int a, int b, int delta) {
  const uint64_t pair = key(a, b);
  size_t slot = slotOf(pair);
  if (keys_[slot] == kEmpty) {
    // Grows before inserting, so the table stays at most half full; the slot is found again
    // because grow rehashes every key.
    if (2 * (used_ + 1) > keys_.size()) {
      grow();
      slot = slotOf(pair);
    }
    keys_[slot] = pair;
    counts_[slot] = 0;
    ++used_;
  }
  counts_[slot] += delta;
  // A pair whose count drops to 0 is removed, so the table never holds zero counts.
  if (counts_[slot] == 0) erase(slot);
}

void MemoryPairs::grow() {
  std::vector<uint64_t> keys(2 * keys_.size(), kEmpty);
  std::vector<int> counts(keys.size(), 0);
  keys.swap(keys_);
  counts.swap(counts_);
  for (size_t old = 0; old < keys.size(); ++old) {
    if (keys[old] == kEmpty) continue;
    const size_t slot = slotOf(keys[old]);
    keys_[slot] = keys[old];
    counts_[slot] = counts[old];
  }
}

// Later keys of the probe move back into the gap unless their home lies
// cyclically after the gap, up to where they stand: every key must stay
// reachable from its home without crossing an empty slot.
void MemoryPairs::erase(size_t slot) {
  const size_t mask = keys_.size() - 1;
  keys_[slot] = kEmpty;
  --used_;
  for (size_t next = (slot + 1) & mask; keys_[next] != kEmpty; next = (next + 1) & mask) {
    const size_t want = home(keys_[next]);
    // The key stays if its home lies cyclically in (slot, next]; the second form handles a probe
    // that wrapped past the table's end.
    const bool stays = slot <= next ? (slot < want && want <= next) : (slot < want || want <= next);
    if (stays) continue;
    keys_[slot] = keys_[next];
    counts_[slot] = counts_[next];
    keys_[next] = kEmpty;
    slot = next;
  }
}

void MemoryPairs::addHalves(int id, int delta) {
  if (id >= 0 && id < static_cast<int>(halves_.size())) halves_[id] += delta;
}
