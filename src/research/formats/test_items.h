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
  int line = 0;       // where it was read (its file's line, or its place in a list); 0 unknown
};

// TSV "item class" (a header row "item class" is skipped), or one item a
// line. Blank lines are skipped. Throws InputError naming file and line for
// a row of more than two fields, an item that parseTestItem refuses (one
// holding a comma: a comma-separated file), and a first row
// that looks like another header (its item "item" or its class "class", as
// "word<TAB>class"), which would otherwise be read as an item.
std::vector<TestItem> parseTestItems(const std::string& text, const std::string& name);

// One item as a line of such a file gives it: input form accepted; an empty
// item, an empty syllable, a comma or a blank refused (InputError naming
// file and line).
TestItem parseTestItem(const std::string& item, const std::string& label, const std::string& name,
                       int line);

// TSV with header "item\tclass", one item a line.
std::string testItemsText(const std::vector<TestItem>& items);

// The warning for items that hold a syllable never heard, whose measures are
// then NA: "NAME: 3 of 32 test items hold a syllable never heard, the first
// "yuw/word" (NAME:2); their measures are NA". heard[i] says whether item i
// was; "" when all were. Such items are measured, not refused: a design may
// test syllables the learner never heard on purpose; the warning shows a
// file that does not belong to the corpus.
std::string unheardItemsWarning(const std::vector<TestItem>& items, const std::vector<bool>& heard,
                                const std::string& name);

#endif  // SYLLEX_RESEARCH_FORMATS_TEST_ITEMS_H_
