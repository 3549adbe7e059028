#include "model/memory_pairs.h"

#include <algorithm>

#include "containers/chunks.h"

MemoryPairs::MemoryPairs() : halves_(Chunks::kSize, 0) {}

void MemoryPairs::rebuild(const IntList& memory) {
  runs_.clear();
  pairs_.clear();
  std::fill(halves_.begin(), halves_.end(), 0);
  // Oldest first, as the memory is read.
  for (int i = memory.last - 1; i >= memory.first; --i) addedNewest(memory.items[i]);
}

void MemoryPairs::addedNewest(int id) {
  if (!runs_.empty() && runs_.back().id == id) {
    Run& run = runs_.back();
    ++run.length;
    if (run.length % 2 == 0) addHalves(id, 1);
    return;
  }
  if (!runs_.empty()) addPair(runs_.back().id, id, 1);
  runs_.push_back({id, 1});
}

void MemoryPairs::removedOldest(int id) {
  if (runs_.empty() || runs_.front().id != id) return;  // not the memory's oldest: ignored
  Run& run = runs_.front();
  if (run.length % 2 == 0) addHalves(id, -1);
  if (--run.length > 0) return;
  runs_.pop_front();
  if (!runs_.empty()) addPair(id, runs_.front().id, -1);
}

int MemoryPairs::count(int a, int b) const {
  if (a == b) return a >= 0 && a < static_cast<int>(halves_.size()) ? halves_[a] : 0;
  const auto found = pairs_.find(key(a, b));
  return found == pairs_.end() ? 0 : found->second;
}

void MemoryPairs::addPair(int a, int b, int delta) {
  int& count = pairs_[key(a, b)];
  count += delta;
  if (count == 0) pairs_.erase(key(a, b));
}

void MemoryPairs::addHalves(int id, int delta) {
  if (id >= 0 && id < static_cast<int>(halves_.size())) halves_[id] += delta;
}
