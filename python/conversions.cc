/*
 * Moves a Corpus, whose utterances are runs of ids into its syllable inventory, to and from word
 * lists. utteranceWords joins each word's syllables with '/', goldLine checks words and joins them
 * with single spaces into one gold line, and appendHeard merges a second corpus into the first.
 * The three share no state.
 */
#include "conversions.h"

#include <algorithm>
#include <unordered_map>

std::vector<std::vector<std::string>> utteranceWords(const Corpus& corpus) {
  std::vector<std::vector<std::string>> utterances;
  size_t word = 0;
  for (size_t u = 0; u < corpus.utteranceEnds.size(); ++u) {
    std::vector<std::string> words;
    std::string text;
    const size_t end = corpus.utteranceEnds[u];
    for (size_t i = corpus.utteranceStart(u); i < end; ++i) {
      if (!text.empty()) text += '/';
      text += corpus.inventory[corpus.syllables[i]];
      // word indexes wordEnds, which holds exclusive syllable positions over the whole corpus, so
      // it runs on across utterances instead of restarting; without word ends a word closes only
      // at the utterance's end.
      const bool wordEnds = corpus.hasWords() ? corpus.wordEnds[word] == i + 1 : i + 1 == end;
      if (wordEnds) {
        words.push_back(std::move(text));
        text.clear();
        if (corpus.hasWords()) ++word;
      }
    }
    utterances.push_back(std::move(words));
  }
  return utterances;
}

std::string goldLine(const std::vector<std::string>& words, const std::string& name, int line) {
  std::string text;
  for (size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
    const std::string which = "word " + std::to_string(w + 1);
    if (word.empty()) throw InputError(name, line, which + " is empty");
    if (std::any_of(word.begin(), word.end(), [](char c) { return isBlank(c) || c == '\n'; })) {
      throw InputError(name, line, which + " holds a blank, which would split it");
    }
    if (w > 0) text += ' ';
    text += word;
  }
  return text;
}

void appendHeard(Corpus* corpus, const Corpus& more) {
  // An empty more leaves corpus as it was, its open flag and word ends included.
  if (more.syllables.empty()) return;
  std::unordered_map<std::string, int> index;
  for (size_t i = 0; i < corpus->inventory.size(); ++i) {
    index.emplace(corpus->inventory[i], static_cast<int>(i));
  }
  std::vector<int> mapped(more.inventory.size());
  for (size_t i = 0; i < more.inventory.size(); ++i) {
    // emplace keeps an id already known and otherwise claims the next free one, so a syllable new
    // to corpus is appended once and mapped points both inventories at the same id.
    auto found = index.emplace(more.inventory[i], static_cast<int>(corpus->inventory.size()));
    if (found.second) corpus->inventory.push_back(more.inventory[i]);
    mapped[i] = found.first->second;
  }
  const size_t offset = corpus->syllables.size();
  // Dropping the open utterance's end and line lets more's first end close it: corpus ends {3,5},
  // open, plus more's {2,4} become {3,7,9}, so utterance two runs from 3 to 7.
  if (corpus->lastUtteranceOpen && !corpus->utteranceEnds.empty()) {
    corpus->utteranceEnds.pop_back();
    corpus->utteranceLines.pop_back();
  }
  for (int syllable : more.syllables) corpus->syllables.push_back(mapped[syllable]);
  for (size_t end : more.utteranceEnds) corpus->utteranceEnds.push_back(offset + end);
  corpus->utteranceLines.insert(corpus->utteranceLines.end(), more.utteranceLines.begin(),
                                more.utteranceLines.end());
  corpus->lastUtteranceOpen = more.lastUtteranceOpen;
  corpus->wordEnds.clear();
}
