// Two-alternative forced choice between a word and a foil, as in the adult
// experiments ("which one sounds like a word of the language?").
//
// A model gives every test item a cost: the learner its bits (the item
// factorized with its final lexicon, the sum of the pieces' codelengths), a
// transitional-probability model the negated score of the item. The item of
// lower cost is chosen; a tie is half a choice of each. For the learner the
// probability of choosing the word under Luce's rule on its own code
// probabilities, 2^-bits, is 1 / (1 + 2^(bits(word) - bits(foil))).
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_FORCED_CHOICE_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_FORCED_CHOICE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "research/experiments/language.h"

// A trial: a word of a test set against a foil of its number of syllables,
// by their places in set.words and set.foils.
struct ChoicePair {
  size_t word = 0, foil = 0;
};

// Every word of the set against every foil of its number of syllables,
// words in their order, then foils in theirs.
std::vector<ChoicePair> choicePairs(const TestSet& set);

// How many pairs choicePairs gives, without making them.
size_t countChoicePairs(const TestSet& set);

// trials pairs drawn as an experiment's trial list is made: the pairs in a
// random order, then again in a new one, until there are enough (so each pair
// comes trials / pairs times, or once more). Seeded.
std::vector<ChoicePair> drawTrials(const std::vector<ChoicePair>& pairs, long trials,
                                   uint64_t seed);

// 1 when the word costs less, 0 when the foil does, 0.5 on a tie.
double choiceCredit(double wordCost, double foilCost);
// 1 / (1 + 2^(wordBits - foilBits)).
double luceProbability(double wordBits, double foilBits);

// TSV "word foil", one pair a line, in gold form.
std::string pairsTsv(const TestSet& set, const std::vector<ChoicePair>& pairs);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_FORCED_CHOICE_H_
