// The JSON summary of a reference segmenter's run (syllex-baseline,
// syllex-tp), in the shape of the learner's: version, parameters, the
// input's counts, what the segmenter adds, the words it made, seconds.
#ifndef SYLLEX_RESEARCH_FORMATS_SUMMARY_H_
#define SYLLEX_RESEARCH_FORMATS_SUMMARY_H_

#include <string>
#include <utility>
#include <vector>

#include "research/core/json.h"
#include "research/formats/corpus.h"

// {"version": ..., "parameters": {...}, "input": {"file", "syllables",
// "distinct_syllables", "utterances"}, then each of more, "words" (of the
// segmentation), "seconds"}.
std::string referenceSummaryJson(const JsonMembers& parameters, const std::string& input,
                                 const Corpus& segmentation, const JsonMembers& more,
                                 double seconds);

#endif  // SYLLEX_RESEARCH_FORMATS_SUMMARY_H_
