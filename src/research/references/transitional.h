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
// Scores of a test item x1 ... xk (k >= 2 syllables), from its k - 1 internal
// pairs: their mean measure (an exact sum, rounded once, over k - 1), or the
// product of their measures (Frank et al., 2010's score), multiplied from the
// first pair on. The product is not offered for mi, whose values may be
// negative.
// Smoothing (Frank et al., 2010's resource-limited TP, ftp only): with
// lambda >= 0 the forward TP of (x, y) is
//   (c(x,y) + lambda [x and y in B]) / (s(x) + lambda |B|),
// B the syllables that begin at least one pair of the training text, s(x)
// the pairs x begins: each row of B sums to 1, and a syllable outside B has
// TP 0 to every other. Each term is rounded once in doubles. lambda 0 is
// Frank et al.'s unsmoothed TP, which divides by the pairs x begins, where
// ftp divides by every occurrence of x, its utterance ends included.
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

enum class TpScore { kMean, kProduct };
template <>
inline const ChoiceTable<TpScore> kChoices<TpScore> = {{TpScore::kMean, "mean"},
                                                       {TpScore::kProduct, "product"}};

// How test items are scored.
struct TpScoring {
  TpMeasure measure = TpMeasure::kForward;
  TpScore score = TpScore::kMean;
  bool smoothed = false;  // the smoothed forward TP, with lambda = smoothing
  double smoothing = 0;
};

// Throws UsageError naming what is wrong: smoothing for btp or mi, a lambda
// that is negative or not finite, the product of mi.
void checkTpScoring(const TpScoring& scoring);

// "ftp", "ftp product", "ftp product smoothing=32": the scoring in words.
std::string tpScoringName(const TpScoring& scoring);

// A test item's score under a scoring.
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

  // The training text's id of a syllable (its inventory index), -1 when
  // unheard.
  int syllableId(const std::string& syllable) const;

  // Each item's score (checkTpScoring's errors).
  std::vector<TpItemScore> scoreItems(const std::vector<TestItem>& items,
                                      const TpScoring& scoring) const;
  // The score of an item given as ids (syllableId; -1 for a syllable never
  // heard); false when undefined (fewer than two syllables, or one never
  // heard). The scoring is not checked: checkTpScoring first.
  bool scoreIds(const std::vector<int>& syllables, const TpScoring& scoring, double* score) const;

 private:
  double measureOfIds(TpMeasure measure, int x, int y) const;
  double smoothedOfIds(int x, int y, double lambda) const;

  std::string name_;
  TextIndex ids_;
  std::vector<long> counts_;
  std::vector<long> starts_;  // s(x): the pairs x begins
  long starting_ = 0;         // |B|: the syllables that begin a pair
  PairTable<long> pairs_;     // c(x, y)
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
