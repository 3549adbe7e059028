/*
 * Writes utterances in the corpus format and converts between a syllable's text, a word's name
 * (each syllable closed by "/") and its word form (without the last "/"); syllablesOfName splits a
 * name back into its syllables.
 */
#include "model/input_format.h"

std::string inputText(const std::vector<std::string>& inventory, const std::vector<int>& syllables,
                      const std::vector<size_t>& utteranceEnds, bool lastUtteranceOpen) {
  std::string text;
  size_t start = 0;
  for (size_t end : utteranceEnds) {
    for (size_t i = start; i < end; ++i) {
      text += inventory[syllables[i]];
      text += '/';
    }
    // Only the utterance ending at the last syllable may stay open: syllables a,b with ends {2}
    // give "a/b/\n" when open and "a/b//\n" otherwise.
    const bool last = end == syllables.size();
    text += last && lastUtteranceOpen ? "\n" : "/\n";
    start = end;
  }
  return text;
}

std::string syllableName(const std::string& syllable) { return syllable + "/"; }

std::string nameOfWord(const std::string& word) {
  if (word.empty() || word.back() == '/') return word;
  return word + "/";
}

std::string wordOfName(const std::string& name) {
  if (!name.empty() && name.back() == '/') return name.substr(0, name.size() - 1);
  return name;
}

std::vector<std::string> syllablesOfName(const std::string& name) {
  std::vector<std::string> syllables;
  size_t start = 0;
  while (start < name.size()) {
    const size_t slash = name.find('/', start);
    // An unclosed tail or an empty field voids the whole name: "ka/ti" and "ka//" both give an
    // empty list.
    if (slash == std::string::npos || slash == start) return {};
    syllables.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  return syllables;
}

std::vector<std::string> syllablesOfWord(const std::string& word) {
  return syllablesOfName(syllableName(word));
}
