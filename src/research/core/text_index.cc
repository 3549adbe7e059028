/*
 * Maps texts to their order of arrival with an open-addressing table. Each slot holds a text's
 * 32-bit hash and its position in texts_, and lookups probe linearly from a scrambled hash. add
 * appends new texts and calls grow to keep the table at most half full. release hands texts_ back
 * and resets to the default 16 empty slots.
 */
#include "research/core/text_index.h"

#include <functional>
#include <utility>

TextIndex::TextIndex(std::vector<std::string> texts) : texts_(std::move(texts)) {
  // The size is at least 16 and at least twice the number of texts, and always a power of two so
  // that masking wraps the probe; 20 texts give 64 slots.
  size_t size = 16;
  while (size < 2 * texts_.size()) size *= 2;
  slots_.resize(size);
  // Distinct texts: each goes to the first free slot, with no comparison.
  const size_t mask = size - 1;
  for (size_t t = 0; t < texts_.size(); ++t) {
    const uint32_t hash = hashOf(texts_[t]);
    // The multiplied and masked hash picks the home slot, and probing then steps one slot forward,
    // wrapping at the end.
    size_t i = static_cast<size_t>(hash * 0x9e3779b9u) & mask;
    while (slots_[i].index >= 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, static_cast<int32_t>(t)};
  }
}

std::vector<std::string> TextIndex::release() {
  std::vector<std::string> texts = std::move(texts_);
  texts_.clear();
  // Sixteen empty slots restore the default constructor's state, so the index can be filled again.
  slots_.assign(16, Slot());
  return texts;
}

uint32_t TextIndex::hashOf(std::string_view text) {
  const uint64_t hash = std::hash<std::string_view>()(text);
  // Folding the high half into the low half keeps bits from all 64 in the 32 stored.
  return static_cast<uint32_t>(hash ^ (hash >> 32));
}

size_t TextIndex::slotOf(std::string_view text, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  // Spread the hash's bits over the slots, whatever their number.
  size_t i = static_cast<size_t>(hash * 0x9e3779b9u) & mask;
  // Stops at an empty slot or at this text's slot, comparing the stored hash first so that most
  // mismatches skip the string comparison. An empty slot always exists because the table is kept
  // at most half full.
  while (slots_[i].index >= 0 &&
         (slots_[i].hash != hash || texts_[static_cast<size_t>(slots_[i].index)] != text)) {
    i = (i + 1) & mask;
  }
  return i;
}

int TextIndex::find(std::string_view text) const {
  return slots_[slotOf(text, hashOf(text))].index;
}

int TextIndex::add(std::string_view text) {
  const uint32_t hash = hashOf(text);
  size_t i = slotOf(text, hash);
  if (slots_[i].index >= 0) return slots_[i].index;
  // Grows before this insertion would pass half full, then searches again because the slots have
  // moved.
  if (2 * (texts_.size() + 1) > slots_.size()) {
    grow();
    i = slotOf(text, hash);
  }
  const int index = static_cast<int>(texts_.size());
  texts_.emplace_back(text);
  slots_[i] = Slot{hash, index};
  return index;
}

void TextIndex::grow() {
  // Rehashing reuses the stored hashes, so no text is hashed again, and it places entries without
  // comparing texts because all of them are distinct.
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index < 0) continue;
    size_t i = static_cast<size_t>(slot.hash * 0x9e3779b9u) & mask;
    while (slots_[i].index >= 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}
