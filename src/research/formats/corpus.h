// Corpus formats: reading the learner's input format, the gold format and the
// tagged format into one representation, and writing it back out. The
// learner's format is read and written by the engine's own reader and writer,
// here given line numbers for messages. The
// learner's format is read and written by the engine's own reader and writer,
// here given line numbers for messages.
//
// corpus: syllables each closed by "/", an empty field marking a boundary;
//   lines are joined with nothing between them (a carriage return before a
//   line feed belongs to the end of line), and a syllable left open at the end
//   is dropped: the learner's own reading (model/input_format.h). No word
//   boundaries.
// gold: one utterance a line, words separated by blanks, the syllables of a
//   word by "/". Blank lines are skipped.
// tagged: one utterance a line, phones separated by blanks, ";esyll" after
//   each syllable and ";eword" after each word's last syllable. A syllable's
//   text is its phones joined with nothing between them.
//
// Blanks are those of lines.h: space, tab, carriage return, vertical tab and
// form feed.
#ifndef SYLLEX_RESEARCH_FORMATS_CORPUS_H_
#define SYLLEX_RESEARCH_FORMATS_CORPUS_H_

#include <string>
#include <vector>

#include "research/core/choices.h"
#include "research/core/errors.h"
#include "research/core/lines.h"

enum class Format { kCorpus, kGold, kTagged };
template <>
inline const ChoiceTable<Format> kChoices<Format> = {
    {Format::kCorpus, "corpus"}, {Format::kGold, "gold"}, {Format::kTagged, "tagged"}};

// Utterances of syllables, with word boundaries where the format marks them.
// Invariants: utteranceEnds and wordEnds increase strictly; the last of each
// equals syllables.size(); every utterance holds at least one syllable; every
// utterance end is a word end when hasWords(); syllables index inventory.
struct Corpus {
  std::vector<std::string> inventory;  // distinct syllables without "/", first occurrence first
  std::vector<int> syllables;          // indexes into inventory, in corpus order
  std::vector<size_t> utteranceEnds;   // one past each utterance's last syllable
  std::vector<size_t> wordEnds;        // one past each word's last syllable; empty for corpus
  std::vector<int> utteranceLines;     // the input line each utterance starts on
  // The learner's input may end without a boundary after its last utterance,
  // and the learner then treats that utterance's end differently: kept so
  // that the stream the learner hears is exactly the one read.
  bool lastUtteranceOpen = false;

  bool hasWords() const { return !syllables.empty() && !wordEnds.empty(); }
  size_t utteranceStart(size_t u) const { return u == 0 ? 0 : utteranceEnds[u - 1]; }
};

struct ReadOptions {
  // Refuse a text that holds no syllable, saying which format might read it.
  bool requireSyllables = false;
};

// Parses text in the given format; name is the file's name for messages.
// Throws InputError, also for text that looks like another format: the
// tagged format's markers (";esyll", ";eword", in any case) in a corpus or
// gold text, a syllable with a blank in a corpus text (the gold format
// cannot write it, and a gold file read as a corpus gives such syllables),
// a mistyped marker (";ESYLL") in a tagged text.
Corpus parseCorpus(const std::string& text, Format format, const std::string& name,
                   const ReadOptions& options = ReadOptions());

// A command's corpus input ("-" standard input), read and parsed in the
// format; one without any syllable is refused. Throws InputError.
Corpus readCorpus(const std::string& path, Format format);

// The learner's input format: each utterance's syllables closed by "/", one
// more "/" at the end of the utterance (but after an open last utterance),
// one utterance a line.
std::string toCorpusText(const Corpus& corpus);
// The gold format; needs word boundaries (hasWords, or an empty corpus).
std::string toGoldText(const Corpus& corpus);

#endif  // SYLLEX_RESEARCH_FORMATS_CORPUS_H_
