#include "research/formats/corpus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_map>

#include "model/input_format.h"
#include "research/core/input.h"

namespace {

// Quotes a text for a message, showing bytes that would not print as escapes.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Builds a Corpus syllable by syllable, word by word, utterance by utterance.
class CorpusBuilder {
 public:
  void syllable(const std::string& text) {
    auto found = index_.find(text);
    if (found == index_.end()) {
      found = index_.emplace(text, static_cast<int>(corpus_.inventory.size())).first;
      corpus_.inventory.push_back(text);
    }
    corpus_.syllables.push_back(found->second);
  }
  void endWord() {
    if (corpus_.wordEnds.empty() || corpus_.wordEnds.back() < corpus_.syllables.size()) {
      corpus_.wordEnds.push_back(corpus_.syllables.size());
    }
  }
  // Closes the utterance begun on this line, if it holds any syllable.
  void endUtterance(int line) {
    const size_t start = corpus_.utteranceEnds.empty() ? 0 : corpus_.utteranceEnds.back();
    if (corpus_.syllables.size() == start) return;
    corpus_.utteranceEnds.push_back(corpus_.syllables.size());
    corpus_.utteranceLines.push_back(line);
  }
  Corpus take() { return std::move(corpus_); }

 private:
  Corpus corpus_;
  std::unordered_map<std::string, int> index_;
};

// The markers of the tagged format, written in any case: a sign that a file
// is read in the wrong format (or, in a tagged file, a marker mistyped).
bool isMarkerInAnyCase(const std::string& token) {
  if (token.size() != 6) return false;
  std::string lower(token);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == ";esyll" || lower == ";eword";
}

void checkSyllableHasNoBlank(const std::string& syllable, size_t number, const std::string& file,
                             int line) {
  if (std::none_of(syllable.begin(), syllable.end(), isBlank)) return;
  throw InputError(file, line,
                   "syllable " + quoted(syllable) + " (syllable " + std::to_string(number) +
                       " of the corpus) holds a blank: this looks like the gold format, words "
                       "separated by blanks (--format gold)");
}

// The learner's own reading, with the line each syllable starts on for
// messages.
Corpus parseLearnerInput(const std::string& text, const std::string& file) {
  CorpusBuilder builder;
  int utteranceLine = 0;
  size_t count = 0;
  const bool open = scanInput(
      text, true,
      [&](const std::string& syllable, int line) {
        checkSyllableHasNoBlank(syllable, ++count, file, line);
        if (utteranceLine == 0) utteranceLine = line;
        builder.syllable(syllable);
      },
      [&] {
        builder.endUtterance(utteranceLine);
        utteranceLine = 0;
      });
  builder.endUtterance(utteranceLine);
  Corpus corpus = builder.take();
  corpus.lastUtteranceOpen = open;
  return corpus;
}

Corpus parseGold(const std::string& text, const std::string& file) {
  CorpusBuilder builder;
  forEachLine(text, [&](const std::string& line, int number) {
    forEachToken(line, [&](const std::string& word) {
      size_t start = 0;
      while (true) {
        const size_t slash = word.find('/', start);
        const size_t end = slash == std::string::npos ? word.size() : slash;
        if (end == start) {
          throw InputError(file, number, "empty syllable in word " + quoted(word));
        }
        builder.syllable(word.substr(start, end - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
      }
      builder.endWord();
    });
    builder.endUtterance(number);
  });
  return builder.take();
}

Corpus parseTagged(const std::string& text, const std::string& file) {
  CorpusBuilder builder;
  forEachLine(text, [&](const std::string& line, int number) {
    std::string phones;   // the open syllable's phones, joined
    std::string written;  // and as written, for messages
    int syllablesInWord = 0;
    forEachToken(line, [&](const std::string& token) {
      if (token == ";esyll") {
        if (phones.empty()) throw InputError(file, number, "\";esyll\" closes an empty syllable");
        builder.syllable(phones);
        phones.clear();
        written.clear();
        ++syllablesInWord;
      } else if (token == ";eword") {
        if (!phones.empty()) {
          throw InputError(file, number,
                           "phones " + quoted(written) + " after the word's last \";esyll\"");
        }
        if (syllablesInWord == 0) throw InputError(file, number, "\";eword\" closes an empty word");
        builder.endWord();
        syllablesInWord = 0;
      } else if (isMarkerInAnyCase(token)) {
        throw InputError(file, number,
                         quoted(token) +
                             " is no marker: the markers are \";esyll\" and "
                             "\";eword\", in lower case");
      } else {
        if (token.find('/') != std::string::npos) {
          throw InputError(file, number, "phone " + quoted(token) + " contains \"/\"");
        }
        phones += token;
        written += written.empty() ? token : " " + token;
      }
    });
    if (!phones.empty()) {
      throw InputError(file, number,
                       "phones " + quoted(written) + " after the last \";esyll\" of the line");
    }
    if (syllablesInWord > 0) {
      throw InputError(file, number, "the line's last word is not closed by \";eword\"");
    }
    builder.endUtterance(number);
  });
  return builder.take();
}

}  // namespace

namespace {

// Refuses a corpus or gold text that carries the tagged format's markers.
void checkNoMarkers(const std::string& text, const std::string& file) {
  // Every marker starts with ";": most texts need no closer look.
  if (text.find(';') == std::string::npos) return;
  forEachLine(text, [&](const std::string& line, int number) {
    forEachToken(line, [&](const std::string& token) {
      if (isMarkerInAnyCase(token)) {
        throw InputError(file, number,
                         quoted(token) +
                             " marks the tagged format: read this input with "
                             "--format tagged");
      }
    });
  });
}

// Why a text gave no syllable, and which format might read it.
[[noreturn]] void noSyllable(const std::string& text, Format format, const std::string& file) {
  int first = 0;
  forEachLine(text, [&](const std::string& line, int number) {
    if (first == 0 && std::any_of(line.begin(), line.end(), [](char c) { return !isBlank(c); })) {
      first = number;
    }
  });
  if (first == 0) throw InputError(file, 0, "holds no syllable: it is empty or blank");
  if (format == Format::kCorpus) {
    throw InputError(file, first,
                     "no syllable closed by \"/\": the learner's format closes every syllable "
                     "with \"/\"; a gold file (words separated by blanks) reads with --format "
                     "gold");
  }
  throw InputError(file, first, "holds no syllable");
}

}  // namespace

Corpus parseCorpus(const std::string& text, Format format, const std::string& name,
                   const ReadOptions& options) {
  if (format != Format::kTagged) checkNoMarkers(text, name);
  Corpus corpus;
  switch (format) {
    case Format::kGold:
      corpus = parseGold(text, name);
      break;
    case Format::kTagged:
      corpus = parseTagged(text, name);
      break;
    case Format::kCorpus:
      corpus = parseLearnerInput(text, name);
      break;
  }
  if (options.requireSyllables && corpus.syllables.empty()) noSyllable(text, format, name);
  return corpus;
}

Corpus readCorpus(const std::string& path, Format format) {
  ReadOptions reading;
  reading.requireSyllables = true;
  return parseCorpus(readInput(path), format, inputName(path), reading);
}

std::string toCorpusText(const Corpus& corpus) {
  return inputText(corpus.inventory, corpus.syllables, corpus.utteranceEnds,
                   corpus.lastUtteranceOpen);
}

std::string toGoldText(const Corpus& corpus) {
  std::string text;
  size_t word = 0;
  size_t start = 0;
  for (size_t end : corpus.utteranceEnds) {
    for (size_t i = start; i < end; ++i) {
      text += corpus.inventory[corpus.syllables[i]];
      if (i + 1 == end) break;
      while (corpus.wordEnds[word] <= i) ++word;
      text += corpus.wordEnds[word] == i + 1 ? ' ' : '/';
    }
    text += '\n';
    start = end;
  }
  return text;
}
