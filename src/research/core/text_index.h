// Distinct texts, such as a corpus's inventory of syllables, in the order
// added, and the index of each.
//
// Open addressing with linear probing over two arrays, a text's 32-bit hash
// beside its index: a million distinct syllables cost 8 bytes a slot and no
// node each, and a lookup reads one slot and, on a hash match, the text.
// The table is at most half full. Cost: one hash of the text a lookup.
#ifndef SYLLEX_RESEARCH_CORE_TEXT_INDEX_H_
#define SYLLEX_RESEARCH_CORE_TEXT_INDEX_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextIndex {
 public:
  TextIndex() : slots_(16) {}
  // These texts, which must be distinct, at their places.
  explicit TextIndex(std::vector<std::string> texts);

  // The text's index, or -1.
  int find(std::string_view text) const;
  // The text's index, the text appended when it is new.
  int add(std::string_view text);
  const std::vector<std::string>& texts() const { return texts_; }
  // Gives the texts away, leaving the index empty.
  std::vector<std::string> release();

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t index = -1;  // -1: empty
  };
  static uint32_t hashOf(std::string_view text);
  size_t slotOf(std::string_view text, uint32_t hash) const;
  void grow();

  std::vector<std::string> texts_;
  std::vector<Slot> slots_;
};

#endif  // SYLLEX_RESEARCH_CORE_TEXT_INDEX_H_
