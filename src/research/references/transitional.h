// Transitional probabilities between syllables: a reference segmenter and a
// scorer of test items, from the counts of a training text.
//
// Counts: c(x) the occurrences of syllable x, c(x,y) those of x immediately
// followed by y inside an utterance (no pair spans an utterance boundary), N
// the syllable tokens. Syllables are known by their text.
// Measures of a pair (x, y):
//   ftp  c(x,y) / c(x)
//   btp  c(x,y) / c(y)
//   mi   log2(c(x,y) N / (c(x) c(y)))
// A pair never seen in training (an unheard syllable included) has ftp and
// btp 0 and mi -infinity. Each is computed as written, one rounding for the
// quotient of the exact integer products, then log2 for mi, so that equal
// ratios give equal measures.
// Thresholds, for the pairs inside an utterance (its end is always a word end):
//   relative  a boundary between x and y when the pair's measure is strictly
//             lower than that of each neighbouring pair of the utterance (the
//             one before and the one after, where they exist); a pair without
//             a neighbour (an utterance of two syllables) is never one.
//   absolute  a boundary when the measure is at most its mean over the
//             distinct pairs of the training text.
// Means are of the exact sum, rounded once, so they do not depend on the
// order in which pairs are met.
#ifndef SYLLEX_RESEARCH_REFERENCES_TRANSITIONAL_H_
#define SYLLEX_RESEARCH_REFERENCES_TRANSITIONAL_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "research/core/choices.h"
#include "research/core/text_index.h"
#include "research/formats/corpus.h"
#include "research/formats/summary.h"
#include "research/formats/test_items.h"
#include "research/references/pair_table.h"

enum class TpMeasure { kForward, kBackward, kMutualInformation };
template <>
inline const ChoiceTable<TpMeasure> kChoices<TpMeasure> = {{TpMeasure::kForward, "ftp"},
                                                           {TpMeasure::kBackward, "btp"},
                                                           {TpMeasure::kMutualInformation, "mi"}};

enum class TpThreshold { kRelative, kAbsolute };
template <>
inline const ChoiceTable<TpThreshold> kChoices<TpThreshold> = {
    {TpThreshold::kRelative, "relative"}, {TpThreshold::kAbsolute, "absolute"}};

// A test item's score: the mean measure of its internal pairs.
struct TpItemScore {
  TestItem item;
  int pairs = 0;         // internal pairs: its syllables - 1
  bool defined = false;  // at least one pair and every syllable heard in training
  double score = 0.0;    // when defined; -infinity for mi with an unseen pair
};

class TransitionalModel {
 public:
  // Counts the training text; name (its file's) is for messages.
  explicit TransitionalModel(const Corpus& training, const std::string& name = "training text");

  long tokens() const { return tokens_; }          // N
  long pairTokens() const { return pairTokens_; }  // the sum of every c(x,y)
  long distinctPairs() const { return static_cast<long>(pairs_.size()); }
  long count(const std::string& x) const;                            // c(x), 0 when unheard
  long pairCount(const std::string& x, const std::string& y) const;  // c(x,y)
  double measure(TpMeasure measure, const std::string& x, const std::string& y) const;
  // The mean over the distinct pairs of the training text: the absolute
  // threshold. NaN when the training text has no pair.
  double meanMeasure(TpMeasure measure) const;
  // The entropy in bits of the pairs' distribution, c(x,y) / pairTokens();
  // NaN without pairs.
  double pairEntropy() const;

  // The corpus (any format; its own word ends ignored) with the word ends
  // that the measure and threshold give; a corpus moved in is reused. Throws
  // InputError naming the training text when the absolute threshold has no
  // mean to stand on.
  Corpus segment(Corpus corpus, TpMeasure measure, TpThreshold threshold) const;

  std::vector<TpItemScore> scoreItems(const std::vector<TestItem>& items, TpMeasure measure) const;

 private:
  int id(const std::string& syllable) const;  // -1 when unheard
  double measureOfIds(TpMeasure measure, int x, int y) const;

  std::string name_;
  TextIndex ids_;
  std::vector<long> counts_;
  PairTable<long> pairs_;  // c(x, y)
  long tokens_ = 0;
  long pairTokens_ = 0;
};

// The run's JSON summary (formats/summary.h): parameters measure, threshold
// and train; the training text's syllables, pairs, distinct pairs and mean
// measure; "words".
std::string tpSummaryJson(const TransitionalModel& model, TpMeasure measure, TpThreshold threshold,
                          const std::string& train, const SummaryInput& input,
                          const Corpus& segmentation, double seconds);

// TSV "item class score pairs": score exactNumber ("-inf" for mi with an unseen
// pair), NA when undefined (one syllable, or a syllable never heard).
std::string tpItemsTsv(const std::vector<TpItemScore>& scores);

#endif  // SYLLEX_RESEARCH_REFERENCES_TRANSITIONAL_H_
