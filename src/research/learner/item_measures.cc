/*
 * Measures test items against a trained learner and writes the results. measureTestItems maps each
 * item's syllables to learner ids and marks the item unheard when any id is 0 or below. It then
 * looks up a live chunk spelling the item and, for heard items, sums piece codelengths through
 * itemBits. testItemsTsv and the warning adapter read those measures.
 */
#include "research/learner/item_measures.h"

#include "model/input_format.h"
#include "research/core/numbers.h"

double itemBits(const Learner& learner, const std::vector<int>& syllables, int* pieces) {
  double bits = 0;
  int count = 0;
  // One codelength is added per piece of the factorization; the piece count is written only when
  // the caller passes a place for it.
  for (int piece : learner.factorize(syllables)) {
    bits += learner.codelength(piece);
    ++count;
  }
  if (pieces) *pieces = count;
  return bits;
}

std::vector<TestItemMeasure> measureTestItems(const Learner& learner,
                                              const std::vector<TestItem>& items) {
  std::vector<TestItemMeasure> measures;
  for (const TestItem& item : items) {
    TestItemMeasure measure;
    measure.item = item;
    std::vector<int> syllables;
    // An item starts as heard and loses that at its first syllable whose id is not above 0; the
    // remaining syllables are still mapped.
    measure.heard = true;
    for (const std::string& syllable : syllablesOfWord(item.item)) {
      syllables.push_back(learner.syllableId(syllable));
      if (syllables.back() <= 0) measure.heard = false;
    }
    // Unheard items skip the chunk lookup and itemBits, which expects ids above 0; they keep live
    // false, codelength 10 and bits 0, and bits and pieces are written as NA.
    const int chunk = measure.heard ? learner.liveChunkSpelling(syllables) : 0;
    measure.live = chunk > 0;
    measure.codelength = chunk > 0 ? learner.codelength(chunk) : 10.0;
    if (measure.heard) measure.bits = itemBits(learner, syllables, &measure.pieces);
    measures.push_back(measure);
  }
  return measures;
}

std::string testItemsTsv(const std::vector<TestItemMeasure>& measures) {
  std::string tsv = "item\tclass\tlive\tcodelength\tbits\tpieces\n";
  for (const TestItemMeasure& m : measures) {
    tsv += m.item.item + '\t' + m.item.label + '\t' + (m.live ? "true" : "false") + '\t' +
           exactNumber(m.codelength) + '\t' + (m.heard ? exactNumber(m.bits) : "NA") + '\t' +
           (m.heard ? std::to_string(m.pieces) : "NA") + '\n';
  }
  return tsv;
}

std::string unheardItemsWarning(const std::vector<TestItemMeasure>& measures,
                                const std::string& name) {
  std::vector<TestItem> items;
  std::vector<bool> heard;
  for (const TestItemMeasure& m : measures) {
    items.push_back(m.item);
    heard.push_back(m.heard);
  }
  return unheardItemsWarning(items, heard, name);
}
