/*
 * Builds and scores the word-foil trials of a two-alternative forced choice. Same-length pairs are
 * listed by index or only counted, drawTrials turns them into a seeded trial list, the two scoring
 * functions grade one pair from its costs, and pairsTsv prints pairs in gold form.
 */
#include "research/experiments/forced_choice.h"

#include <algorithm>
#include <cmath>
#include <map>

std::vector<ChoicePair> choicePairs(const TestSet& set) {
  std::vector<ChoicePair> pairs;
  for (size_t w = 0; w < set.words.size(); ++w) {
    for (size_t f = 0; f < set.foils.size(); ++f) {
      if (set.words[w].size() == set.foils[f].size()) pairs.push_back({w, f});
    }
  }
  return pairs;
}

// Example: word lengths 3,3,2 and foil lengths 3,2,2 give 1 + 1 + 2 = 4 pairs, as choicePairs
// would.
size_t countChoicePairs(const TestSet& set) {
  std::map<size_t, size_t> foils;  // by length
  for (const Word& foil : set.foils) ++foils[foil.size()];
  size_t pairs = 0;
  for (const Word& word : set.words) {
    const auto found = foils.find(word.size());
    if (found != foils.end()) pairs += found->second;
  }
  return pairs;
}

std::vector<ChoicePair> drawTrials(const std::vector<ChoicePair>& pairs, long trials,
                                   uint64_t seed) {
  std::vector<ChoicePair> drawn;
  // Without pairs the loop below could never fill drawn, and round.size() - 1 would wrap.
  if (pairs.empty()) return drawn;
  Random random(seed);
  std::vector<ChoicePair> round = pairs;
  while (static_cast<long>(drawn.size()) < trials) {
    // Fisher-Yates shuffle of the previous round's order; 3 pairs and 7 trials give two whole
    // rounds and one pair.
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

// Example: 3 bits against 5 gives 1 / (1 + 2^-2) = 0.8.
double luceProbability(double wordBits, double foilBits) {
  return 1.0 / (1.0 + std::exp2(wordBits - foilBits));
}

std::string pairsTsv(const TestSet& set, const std::vector<ChoicePair>& pairs) {
  std::string tsv = "word\tfoil\n";
  for (const ChoicePair& pair : pairs) {
    tsv += goldForm(set.words[pair.word]) + '\t' + goldForm(set.foils[pair.foil]) + '\n';
  }
  return tsv;
}
