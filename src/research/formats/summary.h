// The JSON summary of a run, one shape for the learner's (syllex-segment) and
// the reference segmenters' (syllex-baseline, syllex-tp, syllex-parser):
//   {
//     "version": ...,
//     "parameters": {...},
//     "input": {"file": ..., "syllables": ..., "distinct_syllables": ..., "utterances": ...},
//     what the run adds, in order,
//     "seconds": ...
//   }
#ifndef SYLLEX_RESEARCH_FORMATS_SUMMARY_H_
#define SYLLEX_RESEARCH_FORMATS_SUMMARY_H_

#include <string>
#include <utility>
#include <vector>

#include "research/core/json.h"
#include "research/formats/corpus.h"

struct SummaryInput {
  std::string file;  // its name in messages
  long syllables = 0, distinctSyllables = 0, utterances = 0;
};

// The counts of a corpus read from file.
SummaryInput summaryInput(const std::string& file, const Corpus& corpus);

std::string runSummaryJson(Json parameters, const SummaryInput& input,
                           std::vector<std::pair<std::string, Json>> more, double seconds);

#endif  // SYLLEX_RESEARCH_FORMATS_SUMMARY_H_
