// Test-item files: the words, part-words and non-words a learner or a model is
// tested on, one item a line with its class.
#ifndef SYLLEX_RESEARCH_FORMATS_TEST_ITEMS_H_
#define SYLLEX_RESEARCH_FORMATS_TEST_ITEMS_H_

#include <string>
#include <vector>

#include "research/core/errors.h"

struct TestItem {
  std::string item;   // gold form, tu/pi/ro (input form tu/pi/ro/ accepted on reading)
  std::string label;  // its class (word, part-word, non-word), or empty
};

// TSV "item class" (a header row "item class" is skipped), or one item a
// line. Blank lines are skipped. Throws InputError naming file and line.
std::vector<TestItem> parseTestItems(const std::string& text, const std::string& name);

// One item as a line of such a file gives it: input form accepted, empty
// syllables refused (InputError naming file and line).
TestItem parseTestItem(const std::string& item, const std::string& label, const std::string& name,
                       int line);

// TSV with header "item\tclass", one item a line.
std::string testItemsText(const std::vector<TestItem>& items);

#endif  // SYLLEX_RESEARCH_FORMATS_TEST_ITEMS_H_
