/*
 * Reads corpus text in five formats into a Corpus (syllable ids into an inventory, word ends,
 * utterance ends and utterance lines) and writes a Corpus back as text. parseCorpus picks the
 * reader, and each reader feeds a CorpusBuilder syllable by syllable, closing words and utterances
 * as it goes. Text in any format but tagged is first checked for tagged markers, and wordseg gold
 * also needs an already-read prepared corpus whose syllables its words rejoin. Most errors name
 * the file and line, and many guess which format the text is really in and spell the option for it
 * with formatHint. Every format but tagged can be written back.
 */
#include "research/formats/corpus.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "model/input_format.h"
#include "research/core/input.h"
#include "research/core/text_index.h"

namespace {

// Quotes a text for a message, showing bytes that would not print as escapes.
std::string quoted(const std::string& text) {
  // A tab becomes \x09 and a quote becomes \"; bytes from 0x80 up pass through unchanged.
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
  void syllable(std::string_view text) { corpus_.syllables.push_back(index_.add(text)); }
  // A word end is pushed only when syllables came after the last one, so wordEnds stays strictly
  // increasing and never holds an empty word.
  void endWord() {
    if (corpus_.wordEnds.empty() || corpus_.wordEnds.back() < corpus_.syllables.size()) {
      corpus_.wordEnds.push_back(corpus_.syllables.size());
    }
  }
  // Closes the utterance begun on this line, if it holds any syllable.
  void endUtterance(int line) {
    // An utterance starts at the previous utterance end. One with no syllable is dropped, so blank
    // lines make no utterance, and utteranceLines keeps one entry per entry of utteranceEnds.
    const size_t start = corpus_.utteranceEnds.empty() ? 0 : corpus_.utteranceEnds.back();
    if (corpus_.syllables.size() == start) return;
    corpus_.utteranceEnds.push_back(corpus_.syllables.size());
    corpus_.utteranceLines.push_back(line);
  }
  // Moves the corpus out together with the inventory, so a builder serves one corpus.
  Corpus take() {
    corpus_.inventory = index_.release();
    return std::move(corpus_);
  }

 private:
  Corpus corpus_;
  TextIndex index_;
};

// The markers of the tagged format, written in any case: a sign that a file
// is read in the wrong format (or, in a tagged file, a marker mistyped).
bool isMarkerInAnyCase(const std::string& token) {
  // Both markers have six characters, so any other length is ruled out before lowering; ";ESyll"
  // counts as a marker.
  if (token.size() != 6) return false;
  std::string lower(token);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == ";esyll" || lower == ";eword";
}

// Whether a token of the text is a marker in any case.
bool holdsMarker(const std::string& text) {
  // Every marker holds ";", so a text without one needs no scan.
  if (text.find(';') == std::string::npos) return false;
  bool found = false;
  forEachLine(text, [&](const std::string& line, int) {
    // Once a marker is found, later lines are still visited but their tokens are not.
    if (!found) forEachToken(line, [&](const std::string& t) { found |= isMarkerInAnyCase(t); });
  });
  return found;
}

void checkSyllableHasNoBlank(const std::string& syllable, size_t number, const std::string& file,
                             int line, const ReadOptions& options) {
  // Only a syllable holding a blank is refused; the message numbers it within the whole corpus.
  if (std::none_of(syllable.begin(), syllable.end(), isBlank)) return;
  throw InputError(file, line,
                   "syllable " + quoted(syllable) + " (syllable " + std::to_string(number) +
                       " of the corpus) holds a blank: this looks like the gold format, words "
                       "separated by blanks (" +
                       formatHint(options, Format::kGold) + ")");
}

// The learner's own reading, with the line each syllable starts on for
// messages.
Corpus parseLearnerInput(const std::string& text, const std::string& file,
                         const ReadOptions& options) {
  CorpusBuilder builder;
  int utteranceLine = 0;
  size_t count = 0;
  const bool open = scanInput(
      text, true,
      [&](const std::string& syllable, int line) {
        // count numbers syllables from 1 across the whole corpus, and utteranceLine keeps the line
        // of the current utterance's first syllable.
        checkSyllableHasNoBlank(syllable, ++count, file, line, options);
        if (utteranceLine == 0) utteranceLine = line;
        builder.syllable(syllable);
      },
      [&] {
        builder.endUtterance(utteranceLine);
        utteranceLine = 0;
      });
  // Closes a last utterance the text left open. scanInput's result is kept as lastUtteranceOpen,
  // which toCorpusText hands back to inputText.
  builder.endUtterance(utteranceLine);
  Corpus corpus = builder.take();
  corpus.lastUtteranceOpen = open;
  return corpus;
}

// Each line is an utterance, each token a word, and "/" splits a word into syllables: "ba/by go"
// gives the words ba|by and go.
Corpus parseGold(const std::string& text, const std::string& file, const ReadOptions& options) {
  CorpusBuilder builder;
  forEachLine(text, [&](const std::string& line, int number) {
    forEachToken(line, [&](const std::string& word) {
      size_t start = 0;
      while (true) {
        const size_t slash = word.find('/', start);
        const size_t end = slash == std::string::npos ? word.size() : slash;
        // Any empty piece is refused, as in "a//b", "/a" or "a/". The word "ba/" ends in "/" and
        // so hints at the learner's format, while a lone "/" gets no hint.
        if (end == start) {
          // A word closed by "/" is the learner's format, every syllable closed.
          const bool closed = word.back() == '/' && word.size() > 1;
          throw InputError(file, number,
                           "empty syllable in word " + quoted(word) +
                               (closed ? ": this looks like the learner's format, every "
                                         "syllable closed by \"/\" (" +
                                             formatHint(options, Format::kCorpus) + ")"
                                       : ""));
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

Corpus parseTagged(const std::string& text, const std::string& file, const ReadOptions& options) {
  // Without any marker the text is in another format: say which.
  if (text.find(";esyll") == std::string::npos && !holdsMarker(text)) {
    forEachLine(text, [&](const std::string& line, int number) {
      const std::vector<std::string> tokens = tokensOf(line);
      if (tokens.empty()) return;
      const bool slashes = line.find('/') != std::string::npos;
      throw InputError(file, number,
                       "no \";esyll\" in the whole text: the tagged format closes every "
                       "syllable with \";esyll\"; this looks like " +
                           std::string(slashes ? "the gold format, words separated by blanks, "
                                                 "syllables by \"/\" ("
                                               : "a text of syllables separated by blanks (") +
                           formatHint(options, slashes ? Format::kGold : Format::kPrepared) + ")");
    });
  }
  CorpusBuilder builder;
  forEachLine(text, [&](const std::string& line, int number) {
    // Phones are joined with nothing between them: "b a ;esyll" makes the syllable "ba".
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
        // A word can close only right after ";esyll", and only once it holds a syllable.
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
    // Each line must end on a closed word, so neither a syllable nor a word spans two lines.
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

// wordseg's prepared text: a line an utterance, its tokens syllables.
Corpus parsePrepared(const std::string& text, const std::string& file, const ReadOptions& options) {
  CorpusBuilder builder;
  forEachLine(text, [&](const std::string& line, int number) {
    forEachToken(line, [&](const std::string& syllable) {
      if (syllable.find('/') != std::string::npos) {
        // A syllable ending in "/", like "ba/", points to the learner's format; one with "/"
        // inside, like "ba/by", points to gold.
        const bool closed = syllable.back() == '/';
        throw InputError(file, number,
                         "syllable " + quoted(syllable) +
                             " holds \"/\", which the learner's "
                             "format could not write: this looks like " +
                             std::string(closed ? "the learner's format, every syllable closed "
                                                  "by \"/\" ("
                                                : "the gold format, the syllables of a word "
                                                  "separated by \"/\" (") +
                             formatHint(options, closed ? Format::kCorpus : Format::kGold) + ")");
      }
      builder.syllable(syllable);
    });
    builder.endUtterance(number);
  });
  return builder.take();
}

// wordseg's gold text, its words cut into the syllables of the same
// utterances in syllables.
Corpus parseWordsegGold(const std::string& text, const std::string& file, const Corpus& syllables,
                        const std::string& syllablesName) {
  // Each non-blank line pairs with the next utterance of syllables, and its words must spell that
  // utterance's syllables in order with nothing left over. With the syllables "ba by go", the line
  // "baby go" gives a word of two syllables and a word of one.
  CorpusBuilder builder;
  const size_t utterances = syllables.utteranceEnds.size();
  size_t u = 0;
  // Gives "name:line" for the utterance in the syllables' file, or the name alone when its line is
  // 0 or missing.
  const auto located = [&](size_t utterance) {
    const int line =
        utterance < syllables.utteranceLines.size() ? syllables.utteranceLines[utterance] : 0;
    return line > 0 ? syllablesName + ":" + std::to_string(line) : syllablesName;
  };
  forEachLine(text, [&](const std::string& line, int number) {
    const std::vector<std::string> words = tokensOf(line);
    // Blank lines are skipped, just as endUtterance drops empty utterances, so the two texts'
    // utterances line up.
    if (words.empty()) return;
    if (u == utterances) {
      throw InputError(file, number,
                       "utterance " + std::to_string(u + 1) + " is past the end of " +
                           syllablesName + ", which holds " + std::to_string(utterances) +
                           " utterances");
    }
    size_t next = syllables.utteranceStart(u);  // the next syllable to spell
    const size_t end = syllables.utteranceEnds[u];
    for (size_t w = 0; w < words.size(); ++w) {
      const std::string& word = words[w];
      size_t at = 0;  // bytes of the word spelt
      while (at < word.size()) {
        if (next == end) {
          throw InputError(file, number,
                           "word " + quoted(word) + " goes on past the end of utterance " +
                               std::to_string(u + 1) + " of " + located(u));
        }
        const std::string& syllable = syllables.inventory[syllables.syllables[next]];
        // compare clamps the length to what is left of the word, so a remainder that is too short
        // also fails here. inside singles out that case: "bab" against "ba by" fails at "by" with
        // "b" left over, a prefix of "by", so the word ends inside syllable 2.
        if (word.compare(at, syllable.size(), syllable) != 0) {
          const bool inside = word.size() - at < syllable.size() &&
                              syllable.compare(0, word.size() - at, word, at) == 0;
          throw InputError(file, number,
                           inside ? "word " + quoted(word) + " ends inside syllable " +
                                        std::to_string(next - syllables.utteranceStart(u) + 1) +
                                        " " + quoted(syllable) + " of " + located(u)
                                  : "utterance " + std::to_string(u + 1) + " differs from " +
                                        located(u) + " at syllable " +
                                        std::to_string(next - syllables.utteranceStart(u) + 1) +
                                        " " + quoted(syllable) + ": word " + quoted(word));
        }
        // The syllable's text is added again, so the new ids come from this builder's inventory,
        // not from the syllables corpus.
        builder.syllable(syllable);
        at += syllable.size();
        ++next;
      }
      builder.endWord();
    }
    // The utterance still had syllables left after the last word.
    if (next != end) {
      throw InputError(file, number,
                       "utterance " + std::to_string(u + 1) + " ends before syllable " +
                           std::to_string(next - syllables.utteranceStart(u) + 1) + " " +
                           quoted(syllables.inventory[syllables.syllables[next]]) + " of " +
                           located(u));
    }
    builder.endUtterance(number);
    ++u;
  });
  if (u < utterances) {
    throw InputError(file, 0,
                     std::to_string(u) + " utterances against " + std::to_string(utterances) +
                         " in " + syllablesName + ", whose utterance " + std::to_string(u + 1) +
                         " is on " + located(u));
  }
  return builder.take();
}

}  // namespace

namespace {

// Refuses a text in another format that carries the tagged format's markers.
void checkNoMarkers(const std::string& text, const std::string& file, const ReadOptions& options) {
  // Every marker starts with ";": most texts need no closer look.
  if (text.find(';') == std::string::npos) return;
  // The first marker found throws, naming its line.
  forEachLine(text, [&](const std::string& line, int number) {
    forEachToken(line, [&](const std::string& token) {
      if (isMarkerInAnyCase(token)) {
        throw InputError(file, number,
                         quoted(token) + " marks the tagged format: read this input with " +
                             formatHint(options, Format::kTagged));
      }
    });
  });
}

// Why a text gave no syllable, and which format might read it.
[[noreturn]] void noSyllable(const std::string& text, Format format, const std::string& file,
                             const ReadOptions& options) {
  // The first line holding a non-blank character, where the message points.
  int first = 0;
  forEachLine(text, [&](const std::string& line, int number) {
    if (first == 0 && std::any_of(line.begin(), line.end(), [](char c) { return !isBlank(c); })) {
      first = number;
    }
  });
  if (first == 0) throw InputError(file, 0, "holds no syllable: it is empty or blank");
  // A learner's-format text whose syllables are never closed by "/" yields none, so the other
  // likely readings are named here.
  if (format == Format::kCorpus) {
    throw InputError(file, first,
                     "no syllable closed by \"/\": the learner's format closes every syllable "
                     "with \"/\"; a gold file (words separated by blanks) reads with " +
                         formatHint(options, Format::kGold) +
                         ", a text of syllables separated by blanks with " +
                         formatHint(options, Format::kPrepared));
  }
  throw InputError(file, first, "holds no syllable");
}

}  // namespace

// Every format except wordseg gold, which can be read only with a prepared text beside it.
std::vector<Format> standaloneFormats() {
  std::vector<Format> formats;
  for (const Choice<Format>& choice : kChoices<Format>) {
    if (choice.value != Format::kWordsegGold) formats.push_back(choice.value);
  }
  return formats;
}

// These are the formats whose corpora carry word ends, and only their corpora can be written as
// gold or wordseg gold.
bool marksWords(Format format) {
  return format == Format::kGold || format == Format::kTagged || format == Format::kWordsegGold;
}

// keywords chooses the option='name' spelling over the option followed by the name; hintEnd is
// appended to either.
std::string formatHint(const ReadOptions& options, Format format) {
  return (options.keywords ? options.formatOption + "='" + choiceName(format) + "'"
                           : options.formatOption + " " + choiceName(format)) +
         options.hintEnd;
}

Corpus parseCorpus(const std::string& text, Format format, const std::string& name,
                   const ReadOptions& options) {
  // Wordseg gold must have the prepared corpus whose syllables its words are cut into.
  if (format == Format::kWordsegGold && options.syllables == nullptr) {
    throw UsageError(
        name + ": the wordseg-gold format does not mark the syllables of its words: give " +
        (options.keywords ? options.preparedOption + "=" : options.preparedOption + " FILE") +
        ", the prepared text whose syllables they join");
  }
  // The tagged reader deals with markers itself.
  if (format != Format::kTagged) checkNoMarkers(text, name, options);
  Corpus corpus;
  switch (format) {
    case Format::kGold:
      corpus = parseGold(text, name, options);
      break;
    case Format::kTagged:
      corpus = parseTagged(text, name, options);
      break;
    case Format::kCorpus:
      corpus = parseLearnerInput(text, name, options);
      break;
    case Format::kPrepared:
      corpus = parsePrepared(text, name, options);
      break;
    case Format::kWordsegGold:
      corpus = parseWordsegGold(text, name, *options.syllables, options.syllablesName);
      break;
  }
  // An empty corpus is refused only when requireSyllables is set; noSyllable always throws.
  if (options.requireSyllables && corpus.syllables.empty()) {
    noSyllable(text, format, name, options);
  }
  return corpus;
}

Corpus readCorpus(const std::string& path, Format format, const ReadOptions& options) {
  // A file read through readCorpus must hold a syllable, whatever the caller's options say.
  ReadOptions reading = options;
  reading.requireSyllables = true;
  return parseCorpus(readInput(path), format, inputName(path), reading);
}

// lastUtteranceOpen is passed along, so a corpus whose last utterance was read open is written the
// same way.
std::string toCorpusText(const Corpus& corpus) {
  return inputText(corpus.inventory, corpus.syllables, corpus.utteranceEnds,
                   corpus.lastUtteranceOpen);
}

namespace {

// Utterances a line, words apart by a space and a word's syllables joined by
// `joint` (the learner's gold "/", wordseg's gold nothing).
std::string wordsText(const Corpus& corpus, const char* joint) {
  // Needs wordEnds that cover every syllable, as the word-marking formats give; checkConvertible
  // refuses the others. word only moves forward, across utterances too, because wordEnds
  // increases.
  std::string text;
  size_t word = 0;
  size_t start = 0;
  for (size_t end : corpus.utteranceEnds) {
    for (size_t i = start; i < end; ++i) {
      text += corpus.inventory[corpus.syllables[i]];
      // The last syllable of an utterance takes the line end instead of a separator.
      if (i + 1 == end) break;
      while (corpus.wordEnds[word] <= i) ++word;
      text += corpus.wordEnds[word] == i + 1 ? " " : joint;
    }
    text += '\n';
    start = end;
  }
  return text;
}

}  // namespace

std::string toGoldText(const Corpus& corpus) { return wordsText(corpus, "/"); }

// Writes one line per utterance with its syllables separated by single spaces; word ends are
// dropped.
std::string toPreparedText(const Corpus& corpus) {
  std::string text;
  size_t start = 0;
  for (size_t end : corpus.utteranceEnds) {
    for (size_t i = start; i < end; ++i) {
      text += corpus.inventory[corpus.syllables[i]];
      text += i + 1 == end ? '\n' : ' ';
    }
    start = end;
  }
  return text;
}

std::string toWordsegGoldText(const Corpus& corpus) { return wordsText(corpus, ""); }

// Writing a word-marking format needs word ends from the source format.
void checkConvertible(Format from, Format to) {
  if ((to == Format::kGold || to == Format::kWordsegGold) && !marksWords(from)) {
    throw UsageError(std::string("the ") + choiceName(from) +
                     " format marks no words, so it has no " + choiceName(to) + " format");
  }
}

// Tagged leaves the switch and reaches the throw below.
std::string corpusText(const Corpus& corpus, Format format) {
  switch (format) {
    case Format::kCorpus:
      return toCorpusText(corpus);
    case Format::kGold:
      return toGoldText(corpus);
    case Format::kPrepared:
      return toPreparedText(corpus);
    case Format::kWordsegGold:
      return toWordsegGoldText(corpus);
    case Format::kTagged:
      break;
  }
  throw UsageError(
      "the tagged format needs the phones of each syllable, which only "
      "syllabification gives");
}
