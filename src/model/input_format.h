// The learner's input format: the one home of its reading and writing.
//
// A corpus text holds syllables, each closed by "/"; an empty field (a "/"
// right after the "/" that closed a syllable) is a boundary, such as the end
// of an utterance, and further empty fields add nothing. Lines are joined
// with nothing between them, so a syllable may run on from one line to the
// next; a syllable left open at the end of the text is dropped. Every other
// byte belongs to a syllable, blanks included.
//
// A word's *name* is its text as the lexicon writes it, each syllable closed
// by "/" (kI/ti/); its *word form*, in which the layers above show and take
// words, is the same without the last "/" (kI/ti). Names from a parameter file
// are kept byte for byte, so a name that is not a run of closed syllables
// (a trailing blank, say) stays as it is and matches no chunk.
#ifndef SYLLEX_MODEL_INPUT_FORMAT_H_
#define SYLLEX_MODEL_INPUT_FORMAT_H_

#include <cstddef>
#include <string>
#include <vector>

// Reads a corpus text field by field: syllable(text, line) for each syllable
// (its text without "/", and the 1-based line its first byte is on) and
// boundary() for each boundary after a syllable. With lineEnds, a line feed,
// and a carriage return just before it, end a line and belong to no
// syllable, as when a file's lines are joined; without, the text is already
// joined and a line feed is a byte like any other. Returns true when the
// text ends inside an utterance: a syllable after the last boundary.
template <typename OnSyllable, typename OnBoundary>
bool scanInput(const std::string& text, bool lineEnds, OnSyllable syllable, OnBoundary boundary) {
  std::string field;
  int line = 1;
  int fieldLine = 1;
  bool afterBoundary = true;
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (lineEnds && (c == '\n' || (c == '\r' && i + 1 < size && text[i + 1] == '\n'))) {
      if (c == '\n') ++line;
      continue;
    }
    if (c != '/') {
      if (field.empty()) fieldLine = line;
      field += c;
    } else if (!field.empty()) {
      syllable(field, fieldLine);
      field.clear();
      afterBoundary = false;
    } else if (!afterBoundary) {
      boundary();
      afterBoundary = true;
    }
  }
  return !afterBoundary;
}

// The input text of utterances of syllables: each syllable closed by "/",
// one more "/" after each utterance but an open last one, and a line feed
// after each utterance. inventory holds the syllables' texts without "/";
// syllables index it; utteranceEnds are one past each utterance's last
// syllable.
std::string inputText(const std::vector<std::string>& inventory, const std::vector<int>& syllables,
                      const std::vector<size_t>& utteranceEnds, bool lastUtteranceOpen);

// A syllable's text as the lexicon holds it, with its closing "/".
std::string syllableName(const std::string& syllable);
// The name of a word given in word form (kI/ti) or already as a name
// (kI/ti/); the empty word stays empty.
std::string nameOfWord(const std::string& word);
// The word form of a name: without its last "/", if it ends with one.
std::string wordOfName(const std::string& name);
// The syllables a name spells, each without its "/"; empty when the name is
// not a run of closed, non-empty syllables.
std::vector<std::string> syllablesOfName(const std::string& name);
// The syllables of a word in word form; empty when one of them is empty.
std::vector<std::string> syllablesOfWord(const std::string& word);

#endif  // SYLLEX_MODEL_INPUT_FORMAT_H_
