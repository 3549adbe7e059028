// Descriptive statistics of a corpus, with the word figures when it marks
// words.
//
// Syllable pairs are those inside an utterance, as transitional.h counts
// them: their entropy is that of their distribution (each distinct pair's
// share of the pair tokens), in bits; mean_forward_tp is the mean forward
// transitional probability over the distinct pairs.
//
// Hapaxes are the word types that occur once in the corpus (hapax legomena;
// Baayen, 2001, Word Frequency Distributions), their share that of the
// distinct words. Single-word utterances are the utterances of exactly one
// word (isolated words, as Brent & Siskind, 2001, count them in speech to
// children), their share that of the utterances.
#ifndef SYLLEX_RESEARCH_EVALUATION_STATS_H_
#define SYLLEX_RESEARCH_EVALUATION_STATS_H_

#include <string>

#include "research/formats/corpus.h"

struct CorpusStats {
  bool hasWords = false;  // the word figures below mean something
  long utterances = 0, words = 0, syllables = 0, distinctSyllables = 0, distinctWords = 0;
  long oneSyllableWords = 0;  // tokens
  long hapaxes = 0;           // word types of one token
  long singleWordUtterances = 0;
  long syllablePairs = 0, distinctSyllablePairs = 0;
  double pairEntropy = 0.0, meanForwardTp = 0.0;  // NaN without pairs
};

// withWords: the corpus's format marks words (gold, tagged), even when it is
// empty.
CorpusStats corpusStats(const Corpus& corpus, bool withWords = true);
// TSV "statistic value": utterances, words, syllables, distinct_syllables,
// distinct_words, words_per_utterance, syllables_per_word, one_syllable_share
// (of word tokens), hapaxes, hapax_share (of distinct words),
// single_word_utterances, single_word_utterance_share, syllable_pairs, distinct_syllable_pairs,
// syllable_pair_entropy, mean_forward_tp; the word figures only with words.
// Ratios as %.6g, "None" when undefined.
std::string statsTsv(const CorpusStats& stats);
// The same as a JSON object, numbers at full precision, null when undefined.
std::string statsJson(const CorpusStats& stats);

#endif  // SYLLEX_RESEARCH_EVALUATION_STATS_H_
