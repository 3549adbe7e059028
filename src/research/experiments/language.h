// Artificial languages: a few words, a stream of their tokens cut into
// utterances, and the test items that go with that stream, after the designs
// of the classic statistical-learning experiments.
//
// Everything random comes from Random (splitmix64) seeded from the options'
// seed, so the same options give the same language, stream and items on
// every machine and library. Words, stream and non-words draw from separate
// sequences: changing the number of tokens keeps the random words.
//
// Token counts: by default each token is drawn independently among the
// words (but the previous one). With counts (balanced, or frequencies) every
// word occurs exactly its count, in an order drawn token by token: each
// next word among those that still leave an order with no repeat possible,
// with probability in proportion to its remaining count.
//
// Stream rules: how the tokens are ordered and cut into utterances.
//   continuous: the tokens in one order as above, cut every boundaryEvery
//     words; the order ignores the cuts, so a word never follows itself
//     across one either (the infant designs' stream, without pauses).
//   sentences: the generator of Frank et al. (2010)'s experiment scripts
//     (genTrainUtts.m, repository langcog/seg_compare), for L =
//     boundaryEvery words a sentence and N words: floor(tokens / L)
//     sentences of exactly L words; the tokens they hold shared out as
//     evenly as balanced does; each token drawn in proportion to its word's
//     remaining tokens, never the word just before it in the same sentence,
//     and no word more than ceil(L / N) times in a sentence. Across a pause
//     a word may follow itself. So with L <= N no sentence holds a word
//     twice. The authors' script redraws and restarts until these hold; we
//     draw each token among the words that leave a complete stream possible
//     (the condition is worked out in language.cc), the same constraints
//     without rejection.
// Cost of an ordered stream of N words: O(log N) a token while every word
// the rule allows keeps the stream possible (nearly always), O(N) where some
// may not (near the end; in every token of sentences without slack, such as
// L = N).
//
// A sequence "occurs in the stream" when it is a run of consecutive
// syllables inside one utterance: the learner's focus never crosses an
// utterance boundary, so neither does a junction.
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_LANGUAGE_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_LANGUAGE_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "research/core/choices.h"
#include "research/core/errors.h"
#include "research/core/random.h"
#include "research/formats/corpus.h"
#include "research/formats/test_items.h"

using Word = std::vector<std::string>;  // its syllables, without "/"

enum class StreamRule { kContinuous, kSentences };
template <>
inline const ChoiceTable<StreamRule> kChoices<StreamRule> = {
    {StreamRule::kContinuous, "continuous"}, {StreamRule::kSentences, "sentences"}};

struct LanguageOptions {
  std::vector<Word> words;  // given words; when empty, random words are drawn
  // Random words: randomWords of syllablesPerWord syllables, or one word of
  // each length in wordLengths, in that order.
  int randomWords = 0;
  int syllablesPerWord = 0;
  std::vector<int> wordLengths;
  std::vector<std::string> inventory;  // random words' syllables; empty: syllableInventory()
  bool reuseSyllables = false;         // random words may share syllables
  long tokens = 180;
  bool balanced = false;          // every word exactly tokens / words times (see below)
  std::vector<long> frequencies;  // every word exactly its count; tokens is their sum
  bool allowRepeats = false;      // a word may follow itself
  // With frequencies: the words of the lowest count never follow one another.
  bool rareApart = false;
  long boundaryEvery = 0;  // words per utterance; 0: one utterance
  // sentences: boundaryEvery words a sentence (at least 1), the tokens
  // shared out evenly (balanced implied); no frequencies, rareApart or
  // allowRepeats.
  StreamRule stream = StreamRule::kContinuous;
  // Words may go unheard: with counts (balanced, frequencies, sentences),
  // fewer tokens than words leave some with none (counts shared out as
  // evenly as ever), and a frequency may be 0; at least one token still. A
  // design cut to a fraction of its tokens, as a model given less data hears
  // it.
  bool allowUnheard = false;
  uint64_t seed = 1;
};

// Invariants: at least one word; all words distinct, their syllables
// non-empty and free of "/" and blanks; tokens index words; utteranceEnds
// increase strictly and the last is tokens.size().
struct Language {
  std::vector<Word> words;
  std::vector<int> tokens;
  std::vector<size_t> utteranceEnds;  // one past each utterance's last token
};

// The word's gold form: its syllables joined by "/" (tu/pi/ro).
std::string goldForm(const Word& word);

// "tu/pi/ro,go/la/bu": words separated by ",", syllables by "/". Throws
// LanguageError on an empty word or syllable, a blank in a syllable, or a
// syllable holding another separator ("-", ".", ";", "|", "+", "_": tu-pi-ro
// would be one syllable).
std::vector<Word> parseWords(const std::string& list);

// The longest stream a language may have, in tokens.
constexpr long kMaxTokens = 1000000000;

// The consonant-vowel syllables random words are drawn from (85 of them).
const std::vector<std::string>& syllableInventory();

// The language and its stream. Throws LanguageError when the request cannot
// be met: no words, words repeated, fewer than one token, a negative
// boundary interval, more tokens than one with a single word and no repeats,
// or more syllables than the inventory holds (without reuse) or more words
// than distinct words of that length (with reuse); with counts, fewer tokens
// than words, or a count too large to keep apart with the others; with
// sentences, no sentence length, fewer tokens than one sentence or than one
// a word, one word in sentences of two or more, or options it excludes.
//
// balanced: tokens / words each; the remainder, one more token each, goes to
// words drawn at random. rareApart: the rare words stand in the order for one
// word that never follows itself, and take its places in a random order; so
// with two frequent words of twice the count of two rare ones (the
// frequency-balanced infant design), each frequent word is followed by the
// other about half the time, as often as a rare word occurs.
Language makeLanguage(const LanguageOptions& options);

// How many tokens of each word the stream holds.
std::vector<long> tokenCounts(const Language& language);

// The stream as a corpus with word boundaries (toCorpusText, toGoldText).
Corpus languageCorpus(const Language& language);

// The test items, in gold form: every word, in the language's order; every
// part-word (the last i syllables of a word and the first k - i of the
// next, 0 < i < k, for k syllables a word, at a junction inside an
// utterance; none equal to a word), in order of first occurrence; then as
// many non-words as words: k distinct syllables of the language in an order
// that occurs nowhere in the stream and is no word, drawn with the seed.
// Throws LanguageError when the words differ in length or too few non-words
// exist.
std::vector<TestItem> languageTestItems(const Language& language, uint64_t seed);

// The foils a design tests words against.
//   part-words: languageTestItems's part-words, heard at junctions.
//   non-words: languageTestItems's non-words.
//   shifted part-words: the words concatenated in their order, the
//     concatenation rotated by one syllable (its first syllable moved to the
//     end) and cut again into pieces of the lengths of the second word, the
//     third, ..., the last and the first. With a first word of two
//     syllables each piece is a word's last syllable and the start of the
//     next word in the list, a junction the stream may never hold.
//   matched part-words: for every ordered pair of distinct words of the
//     highest count, the first's last syllable and the second's first
//     syllables, as long as the second. Such a junction occurs about as often
//     as a word of the lowest count, the words they are tested against.
enum class Foils { kPartWords, kNonWords, kShiftedPartWords, kMatchedPartWords };
template <>
inline const ChoiceTable<Foils> kChoices<Foils> = {
    {Foils::kPartWords, "part-words"},
    {Foils::kNonWords, "non-words"},
    {Foils::kShiftedPartWords, "shifted-part-words"},
    {Foils::kMatchedPartWords, "matched-part-words"}};

// Their class in a test-item file, the name in the singular: part-word,
// non-word, shifted-part-word, matched-part-word.
std::string foilLabel(Foils foils);

// The words a design tests and the foils it tests them against, each a list
// of syllables.
// Words: every word, but the words of the lowest count for matched
// part-words. Foils: in the order given above (languageTestItems's order for
// part-words and non-words). Throws LanguageError when the design does not
// fit the language: part-words and non-words need words of one length,
// shifted part-words words of two syllables or more and a foil that is no
// word, matched part-words two counts at least and two words of the highest.
struct TestSet {
  std::vector<Word> words;
  std::vector<Word> foils;
};
TestSet languageTestSet(const Language& language, Foils foils, uint64_t seed);

// Every word (class word), then the foils of each kind in the order given.
std::vector<TestItem> languageTestItems(const Language& language, const std::vector<Foils>& kinds,
                                        uint64_t seed);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_LANGUAGE_H_
