// Corpus formats: reading the learner's input format, the gold format, the
// tagged format and the two texts of the field's toolkit wordseg into one
// representation, and writing them back out. The learner's format is read
// and written by the engine's own reader and writer, here given line numbers
// for messages.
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
// wordseg-prepared: wordseg's prepared text with syllables as units: one
//   utterance a line, its syllables separated by blanks (a syllable's phones
//   joined); no word boundaries. A syllable holding "/" is refused: the
//   learner's format could not write it.
// wordseg-gold: wordseg's gold text: one utterance a line, words separated by
//   blanks, with no mark between the syllables of a word. It says where the
//   words are but not where the syllables are, so it is read beside a text
//   that does, holding the same utterances: the prepared text it was made
//   with (any format that marks syllables will do). The n-th line's words,
//   joined, must spell the n-th utterance's syllables joined, and each word
//   must end where a syllable ends.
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

enum class Format { kCorpus, kGold, kTagged, kPrepared, kWordsegGold };
template <>
inline const ChoiceTable<Format> kChoices<Format> = {{Format::kCorpus, "corpus"},
                                                     {Format::kGold, "gold"},
                                                     {Format::kTagged, "tagged"},
                                                     {Format::kPrepared, "wordseg-prepared"},
                                                     {Format::kWordsegGold, "wordseg-gold"}};

// The formats a text can be read in alone: every one but wordseg-gold.
std::vector<Format> standaloneFormats();
// Whether the format marks words (gold, tagged, wordseg-gold).
bool marksWords(Format format);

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
  // How the caller's user names the format and the prepared text, so that a
  // hint names what works where it is read: a command's options ("--format",
  // "--prepared": "read this input with --format tagged"), or with keywords
  // a Python function's ("format", "prepared": "format='tagged'").
  std::string formatOption = "--format";
  std::string preparedOption = "--prepared";
  bool keywords = false;
  std::string hintEnd;  // after the hint: ")" when it is a call
  // wordseg-gold: the text whose syllables its words join, and its name.
  const Corpus* syllables = nullptr;
  std::string syllablesName;
};

// "--format tagged", or with keywords "format='tagged'".
std::string formatHint(const ReadOptions& options, Format format);

// Parses text in the given format; name is the file's name for messages.
// Throws InputError, also for text that looks like another format (the
// message names the format that reads it, as formatHint writes it): the
// tagged format's markers (";esyll", ";eword", in any case) in another
// format's text; a syllable with a blank in a corpus text (the gold format
// cannot write it, and a gold file read as a corpus gives such syllables); a
// gold word closed by "/" (the learner's format); a prepared syllable holding
// "/"; a tagged text without any ";esyll"; a mistyped marker (";ESYLL") in a
// tagged text. wordseg-gold without options.syllables is a UsageError.
Corpus parseCorpus(const std::string& text, Format format, const std::string& name,
                   const ReadOptions& options = ReadOptions());

// A command's corpus input ("-" standard input), read and parsed in the
// format; one without any syllable is refused. Throws InputError.
Corpus readCorpus(const std::string& path, Format format,
                  const ReadOptions& options = ReadOptions());

// The learner's input format: each utterance's syllables closed by "/", one
// more "/" at the end of the utterance (but after an open last utterance),
// one utterance a line.
std::string toCorpusText(const Corpus& corpus);
// The gold format; needs word boundaries (hasWords, or an empty corpus).
std::string toGoldText(const Corpus& corpus);
// wordseg's prepared text: each utterance's syllables separated by a space.
std::string toPreparedText(const Corpus& corpus);
// wordseg's gold text: each utterance's words, their syllables joined,
// separated by a space; needs word boundaries (hasWords, or an empty corpus).
std::string toWordsegGoldText(const Corpus& corpus);
// Refuses a conversion to a format that marks more than the source does:
// UsageError "the corpus format marks no words, so it has no gold format".
// (tagged needs the phones of each syllable, which only syllabify.h has.)
void checkConvertible(Format from, Format to);
// The text of the corpus in a format other than tagged; gold and wordseg-gold
// need word boundaries (hasWords, or an empty corpus).
std::string corpusText(const Corpus& corpus, Format format);

#endif  // SYLLEX_RESEARCH_FORMATS_CORPUS_H_
