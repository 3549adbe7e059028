#include "research/formats/summary.h"

#include "research/core/numbers.h"

namespace {
std::string object(const JsonMembers& members) {
  std::string text = "{";
  for (const auto& member : members) {
    text += (text.size() > 1 ? ", " : "") + jsonString(member.first) + ": " + member.second;
  }
  return text + "}";
}
}  // namespace

std::string referenceSummaryJson(const JsonMembers& parameters, const std::string& input,
                                 const Corpus& segmentation, const JsonMembers& more,
                                 double seconds) {
  const JsonMembers counts = {{"file", jsonString(input)},
                              {"syllables", std::to_string(segmentation.syllables.size())},
                              {"distinct_syllables", std::to_string(segmentation.inventory.size())},
                              {"utterances", std::to_string(segmentation.utteranceEnds.size())}};
  std::string json = "{\n  \"version\": " + jsonString(SYLLEX_VERSION) +
                     ",\n  \"parameters\": " + object(parameters) +
                     ",\n  \"input\": " + object(counts) + ",\n";
  for (const auto& member : more)
    json += "  " + jsonString(member.first) + ": " + member.second + ",\n";
  return json + "  \"words\": " + std::to_string(segmentation.wordEnds.size()) +
         ",\n  \"seconds\": " + exactNumber(seconds) + "\n}\n";
}
