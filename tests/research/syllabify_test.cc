/*
 * Tests the syllabifier, which splits lines of phones, each word ended by ";eword", into syllables
 * by maximal onsets under a small fixed rule set. The shared rules() feeds tagged(), which
 * syllabifies under the file name "p.txt" and writes ";esyll" after each syllable. Hand-worked
 * cases cover where words are cut, strict and tolerant handling of words without a vowel, the line
 * named by each error, and conversion to a corpus. A randomized test checks syllabifyWord against
 * a search over every consonant run.
 */
#include "research/formats/syllabify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// aI is a diphthong written as one phone; n is no onset; p l, t r, s t and
// s t r are the clusters that start a syllable.
const SyllabificationRules& rules() {
  // Built once on first call; the first text lists vowels and the second lists onsets, one per
  // line, so "n" is left out and "k" may start a syllable alone.
  static const SyllabificationRules r =
      parseSyllabificationRules("a e i\no u aI\n", "p\nt\nk\ns\nl\nr\np l\nt r\ns t\ns t r\n\n");
  return r;
}

// Tolerant mode is off unless asked, so a vowelless word throws.
std::string tagged(const std::string& phones, bool tolerant = false) {
  return toTaggedText(syllabifyPhones(phones, "p.txt", rules(), tolerant));
}

TEST(SyllabifyTest, MaximalOnsetsWorkedOutByHand) {
  struct Case {
    const char* what;
    std::string phones, expected;
  };
  const std::vector<Case> cases = {
      {"one consonant between vowels starts the next", "p a t a ;eword",
       "p a ;esyll t a ;esyll ;eword"},
      {"a listed cluster starts the next whole", "a s t r a ;eword",
       "a ;esyll s t r a ;esyll ;eword"},
      {"the longest listed run ending the consonants", "a n s t a ;eword",
       "a n ;esyll s t a ;esyll ;eword"},
      {"a cluster that is no onset is split", "a t l a ;eword", "a t ;esyll l a ;esyll ;eword"},
      {"a consonant that is no onset closes the syllable", "a n a ;eword",
       "a n ;esyll a ;esyll ;eword"},
      {"no listed run at all", "a p l t n a ;eword", "a p l t n ;esyll a ;esyll ;eword"},
      {"a diphthong is one vowel", "p aI t o ;eword", "p aI ;esyll t o ;esyll ;eword"},
      {"vowels side by side", "a aI ;eword", "a ;esyll aI ;esyll ;eword"},
      {"consonants before the first vowel, listed or not", "n t a ;eword", "n t a ;esyll ;eword"},
      {"consonants after the last vowel", "a k s ;eword", "a k s ;esyll ;eword"},
      {"words of a line apart; blank lines skipped", "s t o p ;eword a ;eword\n\n e k o ;eword\r\n",
       "s t o p ;esyll ;eword a ;esyll ;eword\ne ;esyll k o ;esyll ;eword"},
  };
  // Each tagged line ends in a newline, so the expected text gets one appended.
  for (const Case& c : cases) EXPECT_EQ(tagged(c.phones), c.expected + "\n") << c.what;
}

TEST(SyllabifyTest, AWordWithoutVowel) {
  try {
    tagged("a ;eword\np a ;eword s t ;eword\n");
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "p.txt");
    EXPECT_EQ(e.line(), 2);
    EXPECT_NE(e.message().find("\"s t\" has no vowel"), std::string::npos) << e.message();
  }
  const Syllabified kept =
      syllabifyPhones("a ;eword\np a ;eword s t ;eword\nk ;eword\n", "p.txt", rules(), true);
  EXPECT_EQ(toTaggedText(kept),
            "a ;esyll ;eword\np a ;esyll ;eword s t ;esyll ;eword\nk ;esyll ;eword\n");
  EXPECT_EQ(kept.vowelless, 2);
  EXPECT_EQ(kept.firstVowellessLine, 2);
}

TEST(SyllabifyTest, MalformedLinesNameTheirLine) {
  // Each input breaks only its second line; the pair holds a fragment the error message must
  // contain.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a ;eword\np a ;esyll ;eword\n", "\";esyll\""},
      {"a ;eword\np a ;eword t a\n", "after the last \";eword\""},
      {"a ;eword\n;eword\n", "empty word"},
      {"a ;eword\np/a ;eword\n", "contains \"/\""},
  };
  for (const auto& c : cases) {
    try {
      tagged(c.first);
      ADD_FAILURE() << c.first;
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), 2) << c.first;
      EXPECT_NE(e.message().find(c.second), std::string::npos) << e.message();
    }
  }
}

TEST(SyllabifyTest, CorpusOfTheSyllables) {
  // Gold text joins syllables with "/" and words with a blank; corpus text ends every syllable
  // with "/" and adds one more at the utterance end.
  const Corpus corpus = syllabifiedCorpus(
      syllabifyPhones("p aI t o ;eword a ;eword\n", "p.txt", rules(), false), "p.txt");
  EXPECT_EQ(toGoldText(corpus), "paI/to a\n");
  EXPECT_EQ(toCorpusText(corpus), "paI/to/a//\n");
}

// Trying only the runs as long as the longest listed onset cuts every word
// where trying them all would: words of random phones, long consonant runs
// among them, against the search over every run.
TEST(SyllabifyTest, OnsetsTriedUpToTheLongestListedCutAsAllRunsWould) {
  const auto everyRun = [](const Phones& word) {
    std::vector<size_t> vowels;
    for (size_t i = 0; i < word.size(); ++i) {
      if (rules().vowels.count(word[i]) > 0) vowels.push_back(i);
    }
    std::vector<size_t> starts = {0};
    // For each vowel after the first, the first listed onset found scanning from just past the
    // previous vowel is the longest; with none, the cut falls at the vowel itself, so "a n a"
    // starts its second syllable at index 2.
    for (size_t k = 1; k < vowels.size(); ++k) {
      size_t start = vowels[k];
      for (size_t from = vowels[k - 1] + 1; from < vowels[k]; ++from) {
        if (rules().onsets.count(Phones(word.begin() + static_cast<long>(from),
                                        word.begin() + static_cast<long>(vowels[k]))) > 0) {
          start = from;
          break;
        }
      }
      starts.push_back(start);
    }
    return starts;
  };
  const std::vector<std::string> phones = {"a", "o", "aI", "p", "t", "s", "r", "l", "n", "k"};
  // A fixed-seed linear congruential generator keeps the 2000 words the same on every run; lengths
  // range 1 to 14.
  uint64_t state = 7;
  for (int w = 0; w < 2000; ++w) {
    Phones word;
    const int length = 1 + static_cast<int>((state >> 40) % 14);
    for (int i = 0; i < length; ++i) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      word.push_back(phones[(state >> 33) % phones.size()]);
    }
    const std::vector<Phones> syllables = syllabifyWord(word, rules());
    // Starts are running sums of syllable sizes: sizes 2 and 3 give 0 and 2.
    std::vector<size_t> starts;
    size_t at = 0;
    for (const Phones& syllable : syllables) {
      starts.push_back(at);
      at += syllable.size();
    }
    // A word with no vowel gives no syllables, while everyRun would still return {0}, so such
    // words are skipped.
    if (syllables.empty()) continue;
    EXPECT_EQ(starts, everyRun(word));
  }
}

}  // namespace
