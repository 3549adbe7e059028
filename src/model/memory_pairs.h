// MemoryPairs: how often each pair of ids follows one another in the stimuli
// memory, so that the gain of a pair needs no pass over a memory that nothing
// trims (a stream that one chunk dominates keeps all it has heard).
//
// A memory of a few dozen elements, the usual one, is cheaper to scan than to
// keep counts for: the counts are kept only from kKeptFrom elements on, until
// the memory falls below kKeptUntil, and count() scans the memory otherwise.
//
// The count is IntList::countCoocc's: an element a immediately followed, in
// reading order, by an element b, occurrences taken from the oldest end
// without overlap. Two different ids cannot overlap, so a pair (a, b) with
// a != b counts every place where a run of a's meets a run of b's; a pair
// (a, a) counts, in each run of r a's, r / 2 (integer division) places.
//
// Invariants, while the counts are kept (after rebuild and after every call
// below, the memory changed only as they say): runs_ is the memory
// cut into maximal runs of one id, oldest first; the pair table holds, for
// each pair of different ids, the number of places where a run of the first
// meets a run of the second, and no pair whose count is 0; halves_[id] is the
// sum over the runs of id of their length / 2. Ids outside 0 .. kSize - 1
// take part in runs and pairs but have no halves_ entry (count(a, a) is 0 for
// them; the memory only ever holds chunk ids).
//
// The pair table is an open-addressing table with linear probing and
// removal by shifting back, so that counting again after a replacement in a
// memory of thousands of elements allocates nothing.
#ifndef SYLLEX_MODEL_MEMORY_PAIRS_H_
#define SYLLEX_MODEL_MEMORY_PAIRS_H_

#include <cstdint>
#include <deque>
#include <vector>

#include "containers/int_list.h"

class MemoryPairs {
 public:
  MemoryPairs();
  MemoryPairs(const MemoryPairs&) = delete;
  MemoryPairs& operator=(const MemoryPairs&) = delete;

  static constexpr int kKeptFrom = 256;
  static constexpr int kKeptUntil = 128;

  // Counts everything again from the memory, if it is large enough.
  void rebuild(const IntList& memory);
  // The memory has just taken id at its newest end (addFirst).
  void addedNewest(int id);
  // The memory has just lost id, its oldest element (removeLast).
  void removedOldest(int id);

  // memory.countCoocc(a, b), the memory being the one the calls above
  // followed.
  int count(const IntList& memory, int a, int b);

 private:
  struct Run {
    int id;
    int length;
  };
  static uint64_t key(int a, int b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  }
  static constexpr uint64_t kEmpty = ~uint64_t{0};  // no pair of different ids
  size_t home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & (keys_.size() - 1);
  }
  size_t slotOf(uint64_t key) const;  // the key's slot, or the empty one ending its probe
  void build(const IntList& memory);
  void append(int id);
  void addPair(int a, int b, int delta);
  void grow();
  void erase(size_t slot);
  void addHalves(int id, int delta);

  bool kept_ = false;
  int size_ = 0;  // the memory's elements, while kept
  std::deque<Run> runs_;
  std::vector<uint64_t> keys_;  // a power of two of slots, at most half full
  std::vector<int> counts_;
  size_t used_ = 0;
  std::vector<int> halves_;
};

#endif  // SYLLEX_MODEL_MEMORY_PAIRS_H_
