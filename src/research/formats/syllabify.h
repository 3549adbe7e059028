// Syllabification of phone transcriptions by the maximal-onset principle.
//
// phones: one utterance a line, phones separated by blanks, ";eword" after
//   each word (the tagged format without ";esyll"); blank lines skipped. A
//   phone is any token; a diphthong written as one token is one phone.
// vowels file: the phones that are vowels, separated by blanks or lines.
// onsets file: one onset a line, its phones separated by blanks; blank lines
//   skipped.
// Each word is cut so that every syllable holds exactly one vowel. Between
// two vowels, the longest run of the consonants ending that stretch which is
// a listed onset starts the next syllable (possibly none of them), and the
// rest close the previous one; consonants before the word's first vowel join
// its first syllable, those after its last vowel its last syllable. A word
// without a vowel is refused, or, when tolerated, kept as one syllable.
#ifndef SYLLEX_RESEARCH_FORMATS_SYLLABIFY_H_
#define SYLLEX_RESEARCH_FORMATS_SYLLABIFY_H_

#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "research/formats/corpus.h"

using Phones = std::vector<std::string>;

struct SyllabificationRules {
  std::unordered_set<std::string> vowels;
  std::set<Phones> onsets;
  // The most phones a listed onset holds: no longer run of consonants is
  // tried, so that a word costs time in proportion to its length whatever
  // its runs of consonants.
  size_t longestOnset = 0;
};

// The rules from the texts of a vowels file and an onsets file. An onset
// holding a vowel never applies, since it is only ever matched against
// consonants.
SyllabificationRules parseSyllabificationRules(const std::string& vowelsText,
                                               const std::string& onsetsText);

// The syllables of one word, each its phones; empty when the word holds no
// vowel.
std::vector<Phones> syllabifyWord(const Phones& word, const SyllabificationRules& rules);

struct Syllabified {
  // Utterances of words of syllables of phones.
  std::vector<std::vector<std::vector<Phones>>> utterances;
  long vowelless = 0;  // words kept whole for want of a vowel
  int firstVowellessLine = 0;
};

// Reads and syllabifies a phone corpus. Throws InputError naming the file and
// line for a malformed line, and for a word without a vowel unless tolerant;
// its message names tolerance as the caller's user asks for it
// (tolerantOption: "--tolerant", or "tolerant=True"). everyWord, if given, is
// called after each word (to let a caller stop it).
Syllabified syllabifyPhones(const std::string& text, const std::string& name,
                            const SyllabificationRules& rules, bool tolerant,
                            const std::function<void()>& everyWord = std::function<void()>(),
                            const std::string& tolerantOption = "--tolerant");

// The warning for the words kept whole ("NAME: 2 words without a vowel kept as
// one syllable, the first on line 7"); empty when there are none.
std::string vowellessWarning(const Syllabified& syllabified, const std::string& name);

// The tagged format: "y uw ;esyll ;eword k uh d ;esyll ;eword", a line an
// utterance.
std::string toTaggedText(const Syllabified& syllabified);
// As a corpus read from that tagged text (syllables are their phones joined).
Corpus syllabifiedCorpus(const Syllabified& syllabified, const std::string& name);

#endif  // SYLLEX_RESEARCH_FORMATS_SYLLABIFY_H_
