/*
 * Computes a corpus's descriptive figures and writes them as TSV or JSON. corpusStats makes one
 * pass over the word ends. It builds each word's slash-joined syllable form to count word types
 * and hapaxes, and compares each word end with the current utterance end to count single-word
 * utterances. The syllable-pair figures come from a TransitionalModel built on the same corpus.
 * Both writers go through rows(), so the TSV and the JSON list the same statistics in the same
 * order, and the word rows appear only when hasWords is set.
 */
#include "research/evaluation/stats.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "research/core/json.h"
#include "research/core/numbers.h"
#include "research/references/transitional.h"

CorpusStats corpusStats(const Corpus& corpus, bool withWords) {
  CorpusStats stats;
  stats.hasWords = withWords;
  stats.utterances = static_cast<long>(corpus.utteranceEnds.size());
  stats.syllables = static_cast<long>(corpus.syllables.size());
  stats.distinctSyllables = static_cast<long>(corpus.inventory.size());
  stats.words = static_cast<long>(corpus.wordEnds.size());
  std::unordered_map<std::string, long> words;
  std::string word;
  size_t start = 0, utterance = 0;
  long wordsInUtterance = 0;
  // The utterance index advances only when a word end equals the current utterance end.
  // Single-word utterances are therefore counted correctly only when every utterance end is also a
  // word end.
  for (size_t end : corpus.wordEnds) {
    word.clear();
    for (size_t i = start; i < end; ++i) {
      if (i > start) word += '/';
      word += corpus.inventory[corpus.syllables[i]];
    }
    ++words[word];
    // The comparison adds 1 or 0. A word spanning positions 4 to 5 counts, and one spanning 4 to 6
    // does not.
    stats.oneSyllableWords += end - start == 1;
    ++wordsInUtterance;
    if (end == corpus.utteranceEnds[utterance]) {
      stats.singleWordUtterances += wordsInUtterance == 1;
      wordsInUtterance = 0;
      ++utterance;
    }
    start = end;
  }
  stats.distinctWords = static_cast<long>(words.size());
  // A type whose count stayed at 1 after the whole pass is a hapax. For example, with counts
  // {kI/ti: 3, ba: 1}, hapaxes is 1.
  for (const auto& type : words) stats.hapaxes += type.second == 1;
  // The pair counts, entropy and mean forward TP are read from this model rather than counted
  // here.
  const TransitionalModel pairs(corpus);
  stats.syllablePairs = pairs.pairTokens();
  stats.distinctSyllablePairs = pairs.distinctPairs();
  stats.pairEntropy = pairs.pairEntropy();
  stats.meanForwardTp = pairs.meanMeasure(TpMeasure::kForward);
  return stats;
}

namespace {

struct Row {
  const char* name;
  double value;
  bool integer;
};

std::vector<Row> rows(const CorpusStats& s) {
  // A zero denominator gives NaN, which statsTsv writes as None. An empty corpus therefore has an
  // undefined words_per_utterance.
  const auto ratio = [](long a, long b) {
    return b == 0 ? NAN : static_cast<double>(a) / static_cast<double>(b);
  };
  // The row order here is the output order of both writers. The word rows are skipped when the
  // corpus format marks no words.
  std::vector<Row> out = {{"utterances", static_cast<double>(s.utterances), true}};
  if (s.hasWords) out.push_back({"words", static_cast<double>(s.words), true});
  out.push_back({"syllables", static_cast<double>(s.syllables), true});
  out.push_back({"distinct_syllables", static_cast<double>(s.distinctSyllables), true});
  if (s.hasWords) {
    out.push_back({"distinct_words", static_cast<double>(s.distinctWords), true});
    out.push_back({"words_per_utterance", ratio(s.words, s.utterances), false});
    out.push_back({"syllables_per_word", ratio(s.syllables, s.words), false});
    out.push_back({"one_syllable_share", ratio(s.oneSyllableWords, s.words), false});
    out.push_back({"hapaxes", static_cast<double>(s.hapaxes), true});
    out.push_back({"hapax_share", ratio(s.hapaxes, s.distinctWords), false});
    out.push_back({"single_word_utterances", static_cast<double>(s.singleWordUtterances), true});
    out.push_back(
        {"single_word_utterance_share", ratio(s.singleWordUtterances, s.utterances), false});
  }
  out.push_back({"syllable_pairs", static_cast<double>(s.syllablePairs), true});
  out.push_back({"distinct_syllable_pairs", static_cast<double>(s.distinctSyllablePairs), true});
  out.push_back({"syllable_pair_entropy", s.pairEntropy, false});
  out.push_back({"mean_forward_tp", s.meanForwardTp, false});
  return out;
}

}  // namespace

std::string statsTsv(const CorpusStats& stats) {
  std::string tsv;
  for (const Row& row : rows(stats)) {
    char text[32];
    // Count rows print with no decimals. A NaN ratio prints as None, and other ratios print to six
    // significant digits, so 2/3 becomes 0.666667.
    if (row.integer) {
      std::snprintf(text, sizeof text, "%.0f", row.value);
    } else if (std::isnan(row.value)) {
      std::snprintf(text, sizeof text, "None");
    } else {
      std::snprintf(text, sizeof text, "%.6g", row.value);
    }
    tsv += std::string(row.name) + '\t' + text + '\n';
  }
  return tsv;
}

std::string statsJson(const CorpusStats& stats) {
  Json json = Json::object().lines();
  // The keys and order are those of rows(), so the JSON and the TSV describe the same figures.
  for (const Row& row : rows(stats)) json.add(row.name, Json::number(row.value));
  return json.text();
}
