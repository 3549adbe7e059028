// Baseline segmentations: the simplest segmenters a learner must beat.
//
//   syllable   every syllable a word.
//   utterance  every utterance one word.
//   random     each position between two syllables of an utterance is a word
//              boundary with probability P.
//   oracle     random, with P the boundary rate of a gold segmentation:
//              its word boundaries inside utterances / its positions inside
//              utterances (boundaryRate).
// The draws: Random (splitmix64) started from the seed; the positions inside
// utterances in corpus order, one draw each whatever P; a draw's top 53 bits
// as a fraction u in [0, 1), a boundary when u < P. So the same seed gives the
// same segmentation on every machine, and P = 0 and P = 1 are exact.
#ifndef SYLLEX_RESEARCH_REFERENCES_BASELINE_H_
#define SYLLEX_RESEARCH_REFERENCES_BASELINE_H_

#include <cstdint>
#include <string>

#include "research/core/choices.h"
#include "research/formats/corpus.h"
#include "research/formats/summary.h"

enum class BaselineKind { kSyllable, kUtterance, kRandom, kOracle };
template <>
inline const ChoiceTable<BaselineKind> kChoices<BaselineKind> = {
    {BaselineKind::kSyllable, "syllable"},
    {BaselineKind::kUtterance, "utterance"},
    {BaselineKind::kRandom, "random"},
    {BaselineKind::kOracle, "oracle"}};

// The corpus (its own word ends ignored) with the baseline's word ends; a
// corpus moved in is reused.
// probability, in [0, 1], and seed serve random and oracle; for oracle the
// caller passes boundaryRate of its gold.
Corpus baselineSegmentation(Corpus corpus, BaselineKind kind, double probability, uint64_t seed);

// The run's JSON summary (formats/summary.h): parameters kind, and probability
// and seed for random and oracle, and gold for oracle; then "words".
std::string baselineSummaryJson(BaselineKind kind, double probability, uint64_t seed,
                                const std::string& gold, const SummaryInput& input,
                                const Corpus& segmentation, double seconds);

// Word boundaries inside utterances over positions inside utterances (0 when
// no utterance has two syllables). Needs word boundaries (hasWords).
double boundaryRate(const Corpus& gold);

#endif  // SYLLEX_RESEARCH_REFERENCES_BASELINE_H_
