// Fuzzes the test-item reader: any bytes as a test-item file. Bad lines must
// be refused with an InputError naming a line; every item read is a word of
// non-empty syllables without blanks that would split its field.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "model/input_format.h"
#include "research/formats/test_items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<TestItem> items;
  try {
    items = parseTestItems(text, "items");
  } catch (const InputError& e) {
    fuzz::check(e.line() > 0, "a refusal that names no line");
    return 0;
  }
  for (const TestItem& item : items) {
    fuzz::check(!syllablesOfWord(item.item).empty(), "an item with an empty syllable");
    fuzz::check(item.item.find_first_of("\t\n") == std::string::npos, "an item spans fields");
    fuzz::check(item.label.find_first_of("\t\n") == std::string::npos, "a class spans fields");
  }
  return 0;
}
