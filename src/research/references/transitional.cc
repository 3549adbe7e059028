/*
 * Counts syllables and within-utterance syllable pairs of a training corpus, then turns those
 * counts into forward TP, backward TP or mutual information for each pair. The counts serve two
 * uses: placing word boundaries in a corpus, either where a pair's measure is at or below the mean
 * over distinct pairs or at local minima, and scoring test items by the product or mean of their
 * pairs' measures, optionally with smoothed forward TP. The constructor fills counts_, pairs_,
 * starts_ and starting_, and every other method only reads them. Syllables are matched by text
 * through ids_, so a corpus or item with another inventory is translated, and a syllable never
 * heard gets id -1.
 */
#include "research/references/transitional.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "research/core/numbers.h"

TransitionalModel::TransitionalModel(const Corpus& training, const std::string& name)
    : name_(name) {
  // The corpus's inventory index is the model's id.
  counts_.assign(training.inventory.size(), 0);
  ids_ = TextIndex(training.inventory);
  tokens_ = static_cast<long>(training.syllables.size());
  for (int s : training.syllables) ++counts_[s];
  // An utterance of k syllables holds k - 1 pairs, so utterances of 3 and 2 syllables give 5 - 2 =
  // 3 pair tokens.
  pairTokens_ = tokens_ - static_cast<long>(training.utteranceEnds.size());
  // Corpora of speech have about one distinct pair for every four or five
  // pair tokens: room for that many, so that the table is rarely rebuilt.
  pairs_.reserve(static_cast<size_t>(pairTokens_) / 4 + 16);
  size_t start = 0;
  starts_.assign(counts_.size(), 0);
  for (size_t end : training.utteranceEnds) {
    for (size_t i = start; i + 1 < end; ++i) {
      ++pairs_.at(PairTable<long>::key(training.syllables[i], training.syllables[i + 1]));
      // starts_[x] counts the pairs that x begins, which are the occurrences of x not last in
      // their utterance; the smoothed TP divides by this rather than by counts_.
      ++starts_[training.syllables[i]];
    }
    start = end;
  }
  // starting_ is the number of distinct syllables that begin at least one pair, the count of
  // successors that smoothing gives lambda each.
  for (long s : starts_) starting_ += s > 0;
}

int TransitionalModel::syllableId(const std::string& syllable) const {
  return ids_.find(syllable);
}

long TransitionalModel::count(const std::string& x) const {
  const int i = syllableId(x);
  return i < 0 ? 0 : counts_[i];
}

long TransitionalModel::pairCount(const std::string& x, const std::string& y) const {
  const int i = syllableId(x), j = syllableId(y);
  if (i < 0 || j < 0) return 0;
  return pairs_.get(PairTable<long>::key(i, j), 0);
}

double TransitionalModel::measureOfIds(TpMeasure measure, int x, int y) const {
  const long together = x >= 0 && y >= 0 ? pairs_.get(PairTable<long>::key(x, y), 0) : 0;
  // A pair never seen, or one with an unknown syllable, scores 0 as a TP and -infinity as mutual
  // information, the log2 of a zero ratio.
  if (together == 0) {
    return measure == TpMeasure::kMutualInformation ? -std::numeric_limits<double>::infinity()
                                                    : 0.0;
  }
  switch (measure) {
    case TpMeasure::kForward:
      // Forward TP is c(xy) / c(x): x heard 10 times and followed by y 4 times gives 0.4. c(x)
      // includes utterance-final occurrences of x.
      return static_cast<double>(together) / static_cast<double>(counts_[x]);
    case TpMeasure::kBackward:
      return static_cast<double>(together) / static_cast<double>(counts_[y]);
    case TpMeasure::kMutualInformation:
      break;
  }
  // The products are exact integers (below 2^53 for any corpus that fits in
  // memory), so the ratio is rounded once.
  const long long numerator = static_cast<long long>(together) * tokens_;
  const long long denominator = static_cast<long long>(counts_[x]) * counts_[y];
  // log2(N c(xy) / (c(x) c(y))): with N = 100, c(xy) = 4, c(x) = 10 and c(y) = 8, this is log2(400
  // / 80), about 2.32.
  return std::log2(static_cast<double>(numerator) / static_cast<double>(denominator));
}

double TransitionalModel::measure(TpMeasure measure, const std::string& x,
                                  const std::string& y) const {
  return measureOfIds(measure, syllableId(x), syllableId(y));
}

double TransitionalModel::meanMeasure(TpMeasure measure) const {
  // The mean is over distinct pairs, each once, not over pair tokens; with no pair it is NaN.
  if (pairs_.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values;
  values.reserve(pairs_.size());
  pairs_.forEach([&](uint64_t pair, long) {
    // A pair key holds the first id in its upper 32 bits and the second in its lower 32.
    values.push_back(
        measureOfIds(measure, static_cast<int>(pair >> 32), static_cast<int>(pair & 0xffffffffu)));
  });
  return exactSum(values) / static_cast<double>(values.size());
}

double TransitionalModel::pairEntropy() const {
  // The entropy, in bits, of the pair distribution: the sum of -p log2 p with p = count /
  // pairTokens_.
  if (pairTokens_ == 0) return std::numeric_limits<double>::quiet_NaN();
  std::vector<double> terms;
  terms.reserve(pairs_.size());
  const double total = static_cast<double>(pairTokens_);
  pairs_.forEach([&](uint64_t, long count) {
    const double p = static_cast<double>(count) / total;
    terms.push_back(-p * std::log2(p));
  });
  return exactSum(terms);
}

Corpus TransitionalModel::segment(Corpus corpus, TpMeasure measure, TpThreshold threshold) const {
  // The absolute threshold is the mean over the pairs, so it needs at least one pair.
  if (threshold == TpThreshold::kAbsolute && pairs_.empty()) {
    throw InputError(name_, 0,
                     "no two syllables follow each other inside an utterance, so the absolute "
                     "threshold (the mean over the pairs) is undefined");
  }
  std::vector<int> ids(corpus.inventory.size());
  // ids maps the segmented corpus's inventory indexes to this model's ids by text, with -1 for a
  // syllable absent from training.
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = syllableId(corpus.inventory[i]);
  // mi takes a log2: each distinct pair's once, in a table of its own that
  // one lookup a position reads. A quotient costs less than that table.
  const bool tabled = measure == TpMeasure::kMutualInformation;
  // The measure of an unseen pair, taken from measureOfIds' first branch.
  const double unseen = measureOfIds(measure, -1, -1);
  PairTable<double> measures;
  if (tabled) {
    measures = pairs_.map<double>([&](uint64_t pair, long) {
      return measureOfIds(measure, PairTable<long>::first(pair), PairTable<long>::second(pair));
    });
  }
  double mean = 0.0;
  if (threshold == TpThreshold::kAbsolute && !tabled) mean = meanMeasure(measure);
  // The same mean that meanMeasure gives, read from the table so that no log2 is taken twice.
  if (threshold == TpThreshold::kAbsolute && tabled) {  // meanMeasure, from the table
    std::vector<double> values;
    values.reserve(measures.size());
    measures.forEach([&](uint64_t, double value) { values.push_back(value); });
    mean = exactSum(values) / static_cast<double>(values.size());
  }

  std::vector<size_t>& wordEnds = corpus.wordEnds;
  wordEnds.clear();
  wordEnds.reserve(corpus.syllables.size());
  std::vector<double> m;  // the measures of one utterance's pairs
  size_t start = 0;
  for (size_t end : corpus.utteranceEnds) {
    m.clear();
    for (size_t i = start; i + 1 < end; ++i) {
      const int x = ids[corpus.syllables[i]], y = ids[corpus.syllables[i + 1]];
      if (x < 0 || y < 0) {
        m.push_back(unseen);
      } else {
        m.push_back(tabled ? measures.get(PairTable<double>::key(x, y), unseen)
                           : measureOfIds(measure, x, y));
      }
    }
    const size_t n = m.size();
    for (size_t j = 0; j < n; ++j) {
      bool boundary;
      if (threshold == TpThreshold::kAbsolute) {
        // A pair at or below the mean gets a boundary, so a tie with the mean also splits.
        boundary = m[j] <= mean;
      } else {
        // A boundary goes at a local minimum, strictly below each neighbour that exists. For m =
        // 0.5, 0.2, 0.6 only j = 1 splits. An utterance with a single pair never splits inside.
        boundary = n >= 2 && (j == 0 || m[j] < m[j - 1]) && (j + 1 == n || m[j] < m[j + 1]);
      }
      // start + j + 1 is one past the pair's first syllable, so the boundary falls between the
      // pair's two syllables.
      if (boundary) wordEnds.push_back(start + j + 1);
    }
    // Each utterance end closes a word after its inner boundaries, which keeps wordEnds strictly
    // increasing.
    wordEnds.push_back(end);
    start = end;
  }
  return corpus;
}

double TransitionalModel::smoothedOfIds(int x, int y, double lambda) const {
  // The add-lambda forward TP is (c(xy) + lambda) / (starts(x) + lambda starting_), with lambda
  // added only when y itself begins some pair. For starts(x) = 4, c(xy) = 2, lambda = 1 and
  // starting_ = 3, the result is 3/7. An x that begins no pair scores 0.
  if (x < 0 || starts_[x] == 0) return 0.0;
  const long together = y >= 0 ? pairs_.get(PairTable<long>::key(x, y), 0) : 0;
  const bool both = y >= 0 && starts_[y] > 0;
  return (static_cast<double>(together) + (both ? lambda : 0.0)) /
         (static_cast<double>(starts_[x]) + lambda * static_cast<double>(starting_));
}

bool TransitionalModel::scoreIds(const std::vector<int>& syllables, const TpScoring& scoring,
                                 double* score) const {
  // Fewer than two syllables give no pair, and any unknown syllable (-1) leaves the score
  // undefined, with *score untouched.
  if (syllables.size() < 2) return false;
  for (int s : syllables) {
    if (s < 0) return false;
  }
  std::vector<double> values;
  values.reserve(syllables.size() - 1);
  for (size_t i = 0; i + 1 < syllables.size(); ++i) {
    values.push_back(scoring.smoothed
                         ? smoothedOfIds(syllables[i], syllables[i + 1], scoring.smoothing)
                         : measureOfIds(scoring.measure, syllables[i], syllables[i + 1]));
  }
  // A product of measures; checkTpScoring rejects it for mutual information, whose values can be
  // negative.
  if (scoring.score == TpScore::kProduct) {
    double product = 1.0;
    for (double value : values) product *= value;
    *score = product;
  } else {
    *score = exactSum(values) / static_cast<double>(values.size());
  }
  return true;
}

std::vector<TpItemScore> TransitionalModel::scoreItems(const std::vector<TestItem>& items,
                                                       const TpScoring& scoring) const {
  checkTpScoring(scoring);
  std::vector<TpItemScore> scores;
  std::vector<int> syllables;
  for (const TestItem& item : items) {
    TpItemScore score;
    score.item = item;
    syllables.clear();
    size_t begin = 0;
    while (true) {
      const size_t slash = item.item.find('/', begin);
      const size_t end = slash == std::string::npos ? item.item.size() : slash;
      // Each '/'-separated piece is looked up on its own, so "pa/bi/ku" gives three ids and two
      // pairs.
      syllables.push_back(syllableId(item.item.substr(begin, end - begin)));
      if (slash == std::string::npos) break;
      begin = slash + 1;
    }
    // pairs is reported even when the score stays undefined.
    score.pairs = static_cast<int>(syllables.size()) - 1;
    score.defined = scoreIds(syllables, scoring, &score.score);
    scores.push_back(score);
  }
  return scores;
}

void checkTpScoring(const TpScoring& scoring) {
  if (scoring.smoothed) {
    if (scoring.measure != TpMeasure::kForward) {
      throw UsageError(std::string("smoothing is of the forward TP (ftp), not ") +
                       choiceName(scoring.measure));
    }
    // The negated test also rejects NaN, since every comparison with NaN is false.
    if (!(scoring.smoothing >= 0 && std::isfinite(scoring.smoothing))) {
      throw UsageError("smoothing must be a finite number of at least 0, not " +
                       exactNumber(scoring.smoothing));
    }
  }
  if (scoring.score == TpScore::kProduct && scoring.measure == TpMeasure::kMutualInformation) {
    throw UsageError(
        "the product of mutual informations, which may be negative, is no score: "
        "mi takes the mean");
  }
}

std::string tpScoringName(const TpScoring& scoring) {
  std::string name = choiceName(scoring.measure);
  // The mean is the default score and is left out of the name.
  if (scoring.score != TpScore::kMean) name += std::string(" ") + choiceName(scoring.score);
  if (scoring.smoothed) {
    char text[32];
    // %g keeps six significant digits, so the name may show the smoothing rounded.
    std::snprintf(text, sizeof text, "%g", scoring.smoothing);
    name += std::string(" smoothing=") + text;
  }
  return name;
}

std::string tpItemsTsv(const std::vector<TpItemScore>& scores) {
  std::string tsv = "item\tclass\tscore\tpairs\n";
  for (const TpItemScore& s : scores) {
    // An undefined score is written as NA, so the column holds either numbers or NA.
    tsv += s.item.item + '\t' + s.item.label + '\t' + (s.defined ? exactNumber(s.score) : "NA") +
           '\t' + std::to_string(s.pairs) + '\n';
  }
  return tsv;
}

std::string tpSummaryJson(const TransitionalModel& model, TpMeasure measure, TpThreshold threshold,
                          const std::string& train, const SummaryInput& input,
                          const Corpus& segmentation, double seconds) {
  Json parameters = Json::object()
                        .add("measure", Json::string(choiceName(measure)))
                        .add("threshold", Json::string(choiceName(threshold)))
                        .add("train", Json::string(train));
  Json training = Json::object()
                      .add("syllables", Json::integer(model.tokens()))
                      .add("pairs", Json::integer(model.pairTokens()))
                      .add("distinct_pairs", Json::integer(model.distinctPairs()))
                      .add("mean_measure", Json::number(model.meanMeasure(measure)));
  // words counts the word ends, and there is one word end per word.
  return runSummaryJson(
      std::move(parameters), input,
      {{"training", std::move(training)},
       {"words", Json::integer(static_cast<long long>(segmentation.wordEnds.size()))}},
      seconds);
}
