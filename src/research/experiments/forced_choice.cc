#include "research/experiments/forced_choice.h"

#include <algorithm>
#include <cmath>

namespace {

size_t syllables(const std::string& item) {
  return static_cast<size_t>(std::count(item.begin(), item.end(), '/')) + 1;
}

}  // namespace

std::vector<ChoicePair> choicePairs(const TestSet& set) {
  std::vector<ChoicePair> pairs;
  for (const std::string& word : set.words) {
    for (const std::string& foil : set.foils) {
      if (syllables(word) == syllables(foil)) pairs.push_back({word, foil});
    }
  }
  return pairs;
}

std::vector<ChoicePair> drawTrials(const std::vector<ChoicePair>& pairs, long trials,
                                   uint64_t seed) {
  std::vector<ChoicePair> drawn;
  if (pairs.empty()) return drawn;
  Random random(seed);
  std::vector<ChoicePair> round = pairs;
  while (static_cast<long>(drawn.size()) < trials) {
    for (size_t i = round.size() - 1; i > 0; --i) std::swap(round[i], round[random.below(i + 1)]);
    for (const ChoicePair& pair : round) {
      if (static_cast<long>(drawn.size()) == trials) break;
      drawn.push_back(pair);
    }
  }
  return drawn;
}

double choiceCredit(double wordCost, double foilCost) {
  if (wordCost < foilCost) return 1.0;
  if (foilCost < wordCost) return 0.0;
  return 0.5;
}

double luceProbability(double wordBits, double foilBits) {
  return 1.0 / (1.0 + std::exp2(wordBits - foilBits));
}

std::string pairsTsv(const std::vector<ChoicePair>& pairs) {
  std::string tsv = "word\tfoil\n";
  for (const ChoicePair& pair : pairs) tsv += pair.word + '\t' + pair.foil + '\n';
  return tsv;
}
