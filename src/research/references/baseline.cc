/*
 * Builds the baseline segmentations and their summaries. baselineSegmentation replaces the
 * corpus's word ends in place: utterance copies the utterance ends, while syllable, random and
 * oracle walk every position inside each utterance, drawing only for random and oracle, and close
 * each utterance with its end. boundaryRate gives oracle its probability from a gold corpus, and
 * baselineSummaryJson records only the parameters the kind used.
 */
#include "research/references/baseline.h"

#include "research/core/random.h"

Corpus baselineSegmentation(Corpus corpus, BaselineKind kind, double probability, uint64_t seed) {
  std::vector<size_t>& wordEnds = corpus.wordEnds;
  if (kind == BaselineKind::kUtterance) {
    wordEnds = corpus.utteranceEnds;
    return corpus;
  }
  wordEnds.clear();
  wordEnds.reserve(corpus.syllables.size());
  Random random(seed);
  size_t start = 0;
  for (size_t end : corpus.utteranceEnds) {
    // Candidates lie strictly inside the utterance: for the utterance [4, 7) they are 5 and 6,
    // then 7 closes it; a one-syllable utterance has none.
    for (size_t i = start + 1; i < end; ++i) {
      bool boundary = true;
      if (kind != BaselineKind::kSyllable) {
        // Shifting off 11 bits keeps the top 53, and scaling by 2^-53 is exact, so u is below 1
        // and P = 1 always cuts.
        const double u = static_cast<double>(random.next() >> 11) * 0x1.0p-53;
        boundary = u < probability;
      }
      if (boundary) wordEnds.push_back(i);
    }
    wordEnds.push_back(end);
    start = end;
  }
  return corpus;
}

double boundaryRate(const Corpus& gold) {
  // An utterance of n syllables has n - 1 inside positions: 10 syllables in 3 utterances give 7.
  const size_t positions = gold.syllables.size() - gold.utteranceEnds.size();
  if (gold.syllables.empty() || positions == 0) return 0.0;
  // Every utterance end is a word end; the other word ends are inside.
  const size_t inside = gold.wordEnds.size() - gold.utteranceEnds.size();
  // With 6 gold word ends over those 3 utterances, 3 are inside, so the rate is 3/7.
  return static_cast<double>(inside) / static_cast<double>(positions);
}

std::string baselineSummaryJson(BaselineKind kind, double probability, uint64_t seed,
                                const std::string& gold, const SummaryInput& input,
                                const Corpus& segmentation, double seconds) {
  // Only the parameters the kind uses are written; syllable and utterance carry the kind alone.
  Json parameters = Json::object().add("kind", Json::string(choiceName(kind)));
  if (kind == BaselineKind::kRandom || kind == BaselineKind::kOracle) {
    parameters.add("probability", Json::number(probability))
        .add("seed", Json::unsignedInteger(seed));
  }
  if (kind == BaselineKind::kOracle) parameters.add("gold", Json::string(gold));
  return runSummaryJson(
      std::move(parameters), input,
      {{"words", Json::integer(static_cast<long long>(segmentation.wordEnds.size()))}}, seconds);
}
