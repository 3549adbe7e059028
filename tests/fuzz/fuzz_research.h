// What the research layer's fuzz targets check of every corpus they read.
#ifndef SYLLEX_TESTS_FUZZ_FUZZ_RESEARCH_H_
#define SYLLEX_TESTS_FUZZ_FUZZ_RESEARCH_H_

#include <set>
#include <string>

#include "fuzz_support.h"
#include "research/formats/corpus.h"

namespace fuzz {

// The invariants corpus.h promises.
inline void checkCorpus(const Corpus& corpus) {
  // n is the syllable count; the last utterance end, and any last word end, must equal it.
  const size_t n = corpus.syllables.size();
  // Copying the inventory into a set drops repeats, so the sizes differ exactly when some syllable
  // appears twice: {"ba", "ba"} gives 1 against 2.
  check(std::set<std::string>(corpus.inventory.begin(), corpus.inventory.end()).size() ==
            corpus.inventory.size(),
        "a syllable twice in the inventory");
  for (int s : corpus.syllables) {
    check(s >= 0 && static_cast<size_t>(s) < corpus.inventory.size(), "syllable out of inventory");
  }
  for (const std::string& syllable : corpus.inventory) {
    check(!syllable.empty() && syllable.find('/') == std::string::npos, "a syllable empty or /");
  }
  for (size_t u = 0; u < corpus.utteranceEnds.size(); ++u) {
    // Each utterance must end strictly after it starts, so none is empty.
    check(corpus.utteranceEnds[u] > corpus.utteranceStart(u), "an empty utterance");
  }
  // An empty utterance list is accepted only for an empty corpus.
  check(corpus.utteranceEnds.empty() ? n == 0 : corpus.utteranceEnds.back() == n,
        "utterances do not end with the corpus");
  check(corpus.utteranceLines.size() == corpus.utteranceEnds.size(), "a line per utterance");
  if (!corpus.hasWords()) return;
  // Word ends must strictly increase, so no word is empty or out of order.
  for (size_t w = 1; w < corpus.wordEnds.size(); ++w) {
    check(corpus.wordEnds[w] > corpus.wordEnds[w - 1], "word ends out of order");
  }
  check(corpus.wordEnds.back() == n, "words do not end with the corpus");
  std::set<size_t> ends(corpus.wordEnds.begin(), corpus.wordEnds.end());
  // Every utterance end must also be a word end: with utterance ends {3, 5}, both 3 and 5 must be
  // in wordEnds.
  for (size_t end : corpus.utteranceEnds) check(ends.count(end) == 1, "a word spans utterances");
}

// utteranceLines is not compared, so two readings that differ only in their line numbers still
// count as the same.
inline bool sameReading(const Corpus& a, const Corpus& b) {
  return a.inventory == b.inventory && a.syllables == b.syllables &&
         a.utteranceEnds == b.utteranceEnds && a.wordEnds == b.wordEnds &&
         a.lastUtteranceOpen == b.lastUtteranceOpen;
}

}  // namespace fuzz

#endif  // SYLLEX_TESTS_FUZZ_FUZZ_RESEARCH_H_
