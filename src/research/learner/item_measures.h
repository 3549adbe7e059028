// Test items measured against what a learner ends with: whether a live chunk
// spells the item, and its cost in bits under the final lexicon.
#ifndef SYLLEX_RESEARCH_LEARNER_ITEM_MEASURES_H_
#define SYLLEX_RESEARCH_LEARNER_ITEM_MEASURES_H_

#include <string>
#include <vector>

#include "model/learner.h"
#include "research/formats/test_items.h"

struct TestItemMeasure {
  TestItem item;
  bool live = false;       // a live chunk spells the item
  double codelength = 10;  // what a target item of that name would record
  bool heard = false;      // every syllable of the item was heard
  double bits = 0;         // the item factorized with the final lexicon
  int pieces = 0;
};

// The bits of an item given as the learner's syllable ids (every one heard,
// above 0): the sum of the codelengths of its pieces, the item factorized
// with the final lexicon.
double itemBits(const Learner& learner, const std::vector<int>& syllables, int* pieces = nullptr);

std::vector<TestItemMeasure> measureTestItems(const Learner& learner,
                                              const std::vector<TestItem>& items);
// TSV "item class live codelength bits pieces"; live as true/false, numbers
// as exactNumber writes them, bits and pieces NA for an item with an unheard syllable.
std::string testItemsTsv(const std::vector<TestItemMeasure>& measures);
// unheardItemsWarning (formats/test_items.h) of the measured items; "" when
// every item was heard.
std::string unheardItemsWarning(const std::vector<TestItemMeasure>& measures,
                                const std::string& name);

#endif  // SYLLEX_RESEARCH_LEARNER_ITEM_MEASURES_H_
