/*
 * Turns a read corpus and a finished run into the JSON summary that summary.h lays out.
 * summaryInput counts a corpus's syllables, distinct syllables (its inventory) and utterances, and
 * runSummaryJson writes those counts after the version and parameters, then the run's own members,
 * then the elapsed seconds.
 */
#include "research/formats/summary.h"

SummaryInput summaryInput(const std::string& file, const Corpus& corpus) {
  return {file, static_cast<long>(corpus.syllables.size()),
          static_cast<long>(corpus.inventory.size()),
          static_cast<long>(corpus.utteranceEnds.size())};
}

std::string runSummaryJson(Json parameters, const SummaryInput& input,
                           std::vector<std::pair<std::string, Json>> more, double seconds) {
  Json summary = Json::object().lines();
  summary.add("version", Json::string(SYLLEX_VERSION)).add("parameters", std::move(parameters));
  summary.add("input", Json::object()
                           .add("file", Json::string(input.file))
                           .add("syllables", Json::integer(input.syllables))
                           .add("distinct_syllables", Json::integer(input.distinctSyllables))
                           .add("utterances", Json::integer(input.utterances)));
  // Members the run adds go in the order the caller lists them, between "input" and "seconds".
  for (auto& member : more) summary.add(member.first, std::move(member.second));
  summary.add("seconds", Json::number(seconds));
  return summary.text();
}
