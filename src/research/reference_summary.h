// The JSON summary of a reference segmenter's run (syllex-baseline,
// syllex-tp), in the shape of the learner's: version, parameters, the
// input's counts, what the segmenter adds, the words it made, seconds.
#ifndef SYLLEX_RESEARCH_REFERENCE_SUMMARY_H_
#define SYLLEX_RESEARCH_REFERENCE_SUMMARY_H_

#include <string>
#include <utility>
#include <vector>

#include "research/corpus.h"

// Members of a JSON object: each key with its value already in JSON.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;

// {"version": ..., "parameters": {...}, "input": {"file", "syllables",
// "distinct_syllables", "utterances"}, then each of more, "words" (of the
// segmentation), "seconds"}.
std::string referenceSummaryJson(const JsonMembers& parameters, const std::string& input,
                                 const Corpus& segmentation, const JsonMembers& more,
                                 double seconds);

// A member's value: a number at full precision, null for NaN.
std::string jsonNumber(double value);

#endif  // SYLLEX_RESEARCH_REFERENCE_SUMMARY_H_
