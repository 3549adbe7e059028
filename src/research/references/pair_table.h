// PairTable: values by pair of ids, for the transitional model (syllable
// pairs) and PARSER's trie (a node's children by syllable).
//
// Open addressing with linear probing: a corpus has about one distinct pair
// for every few pair tokens, and a node per pair would cost more than the
// counting itself. A key sits beside its value, so that a lookup touches one
// cache line. Keys are x << 32 | y for ids x, y >= 0; the table is at most
// half full; erasing shifts the following entries back, so that no
// tombstone slows later lookups.
#ifndef SYLLEX_RESEARCH_REFERENCES_PAIR_TABLE_H_
#define SYLLEX_RESEARCH_REFERENCES_PAIR_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename V>
class PairTable {
 public:
  static uint64_t key(int x, int y) {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y);
  }
  static int first(uint64_t key) { return static_cast<int>(key >> 32); }
  static int second(uint64_t key) { return static_cast<int>(key & 0xffffffffu); }

  // Room for that many pairs without growing.
  void reserve(size_t pairs) {
    size_t capacity = 16;
    while (capacity < 2 * pairs) capacity *= 2;
    if (capacity <= entries_.size()) return;
    std::vector<Entry> old(capacity);
    entries_.swap(old);
    for (const Entry& entry : old) {
      if (entry.key != kEmpty) entries_[slot(entry.key)] = entry;
    }
  }
  // The key's value, V() for a new key.
  V& at(uint64_t key) {
    if (2 * (size_ + 1) > entries_.size()) reserve(size_ + 1);
    Entry& entry = entries_[slot(key)];
    if (entry.key == kEmpty) {
      entry.key = key;
      ++size_;
    }
    return entry.value;
  }
  V get(uint64_t key, V absent) const {
    if (entries_.empty()) return absent;
    const Entry& entry = entries_[slot(key)];
    return entry.key == kEmpty ? absent : entry.value;
  }
  // Removes a key that is there.
  void erase(uint64_t key) {
    const size_t mask = entries_.size() - 1;
    size_t hole = slot(key);
    for (size_t j = (hole + 1) & mask; entries_[j].key != kEmpty; j = (j + 1) & mask) {
      // The entry at j may fill the hole when the hole lies between its home
      // and j.
      if (((j - home(entries_[j].key)) & mask) >= ((j - hole) & mask)) {
        entries_[hole] = entries_[j];
        hole = j;
      }
    }
    entries_[hole] = Entry();
    --size_;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Calls f(key, value) for every pair, in no particular order.
  template <typename F>
  void forEach(F f) const {
    for (const Entry& entry : entries_) {
      if (entry.key != kEmpty) f(entry.key, entry.value);
    }
  }
  // The same pairs, in the same slots, with f(key, value) as values.
  template <typename W, typename F>
  PairTable<W> map(F f) const {
    PairTable<W> out;
    out.entries_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].key == kEmpty) continue;
      out.entries_[i].key = entries_[i].key;
      out.entries_[i].value = f(entries_[i].key, entries_[i].value);
    }
    out.size_ = size_;
    return out;
  }

 private:
  template <typename>
  friend class PairTable;
  static constexpr uint64_t kEmpty = ~uint64_t{0};  // no key of two ids >= 0
  struct Entry {
    uint64_t key = kEmpty;
    V value = V();
  };
  size_t home(uint64_t key) const {
    uint64_t hash = key * 0x9e3779b97f4a7c15ULL;
    hash ^= hash >> 32;
    return static_cast<size_t>(hash) & (entries_.size() - 1);
  }
  size_t slot(uint64_t key) const {
    const size_t mask = entries_.size() - 1;
    size_t i = home(key);
    while (entries_[i].key != kEmpty && entries_[i].key != key) i = (i + 1) & mask;
    return i;
  }

  std::vector<Entry> entries_;
  size_t size_ = 0;
};

#endif  // SYLLEX_RESEARCH_REFERENCES_PAIR_TABLE_H_
