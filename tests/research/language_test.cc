/*
 * Tests the generator of artificial languages and the test items drawn from them: the exact
 * wording of each refusal, random lexicons taken from a syllable inventory, repeatability under a
 * seed, and the word, part-word, non-word, shifted and matched foils. The helpers turn languages
 * and item lists into strings so that assertions can compare plain text. Some tests build a
 * Language by hand from words, tokens and utteranceEnds and check item sets worked out on paper.
 * Others loop over seeds so that a property must hold on every draw. Refusals are caught as
 * LanguageError and their what() text is compared character for character.
 */
#include "research/experiments/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Order is kept, so TestSet words and foils can be compared position by position against the
// "/"-joined lists the tests expect.
std::vector<std::string> goldForms(const std::vector<Word>& words) {
  std::vector<std::string> forms;
  for (const Word& word : words) forms.push_back(goldForm(word));
  return forms;
}

// Twelve distinct syllables across four words; in the hand-built languages a token is an index
// into this vector, so token 1 is go/la/bu.
const std::vector<Word> kSaffran = {
    {"tu", "pi", "ro"}, {"go", "la", "bu"}, {"bi", "da", "ku"}, {"pa", "do", "ti"}};

// Each utterance of the stream as one "/"-joined run of syllables.
std::vector<std::string> utterances(const Language& language) {
  // Word junctions are not marked inside an utterance, so a run of syllables that spans two words
  // can still be found with a substring search.
  std::vector<std::string> out;
  size_t start = 0;
  // utteranceEnds holds cumulative exclusive ends, so each utterance starts where the previous one
  // ended; {1, 3} means tokens [0,1) and [1,3).
  for (size_t end : language.utteranceEnds) {
    std::string text;
    for (size_t t = start; t < end; ++t) {
      // Every syllable is followed by "/", so tokens {0, 1} of kSaffran give "tu/pi/ro/go/la/bu/",
      // and the text always ends in a slash.
      for (const std::string& syllable : language.words[language.tokens[t]]) {
        text += syllable + "/";
      }
    }
    out.push_back(text);
    start = end;
  }
  return out;
}

// Each utterance is searched on its own, so an item can only match inside one utterance; this is
// what stops b/c from counting once a boundary splits a/b from c/d.
bool occurs(const Language& language, const std::string& item) {
  for (const std::string& utterance : utterances(language)) {
    // Bounded by "/" on both sides so that "a/b" does not match "ka/b".
    if (("/" + utterance).find("/" + item + "/") != std::string::npos) return true;
  }
  return false;
}

// Labels are matched exactly and the order of the list is kept, so the tests below also check the
// order in which items appear.
std::vector<std::string> itemsOf(const std::vector<TestItem>& items, const std::string& label) {
  std::vector<std::string> out;
  for (const TestItem& item : items) {
    if (item.label == label) out.push_back(item.item);
  }
  return out;
}

TEST(RandomTest, GivesSplitmix64sNumbers) {
  // The published first outputs for state 0: the same bytes on any machine.
  Random random(0);
  EXPECT_EQ(random.next(), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(random.next(), 0x6e789e6aa1b965f4ULL);
  // below(n) must stay in [0, n), and below(1) has only 0 left to give.
  Random small(7);
  for (int i = 0; i < 1000; ++i) EXPECT_LT(small.below(3), 3u);
  EXPECT_EQ(small.below(1), 0u);
}

// Words are split on "," and syllables on "/"; the messages quote the whole list for an empty word
// and the single word for a bad syllable or a blank.
TEST(LanguageTest, ParsesWordListsAndRefusesBrokenOnes) {
  EXPECT_EQ(parseWords("tu/pi/ro,go/la/bu"),
            (std::vector<Word>{{"tu", "pi", "ro"}, {"go", "la", "bu"}}));
  EXPECT_EQ(parseWords("a"), (std::vector<Word>{{"a"}}));
  const std::vector<std::pair<std::string, std::string>> broken = {
      {"", "empty word in \"\""},
      {"a,,b", "empty word in \"a,,b\""},
      {"a,", "empty word in \"a,\""},
      {"a//b", "empty syllable in word \"a//b\""},
      {"a/", "empty syllable in word \"a/\""},
      {"a b/c", "blank in word \"a b/c\""},
  };
  for (const auto& [list, message] : broken) {
    // A list that parses reaches ADD_FAILURE; any other exception type escapes the catch and fails
    // the test as well.
    try {
      parseWords(list);
      ADD_FAILURE() << "accepted: " << list;
    } catch (const LanguageError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

TEST(LanguageTest, RefusesImpossibleRequests) {
  struct Case {
    LanguageOptions options;
    std::string message;
  };
  // Each builder sets only the fields under test and leaves the rest at their defaults, so exactly
  // one condition is broken in each case.
  auto given = [](std::vector<Word> words, long tokens) {
    LanguageOptions options;
    options.words = words;
    options.tokens = tokens;
    return options;
  };
  auto random = [](int words, int k, bool reuse) {
    LanguageOptions options;
    options.randomWords = words;
    options.syllablesPerWord = k;
    options.reuseSyllables = reuse;
    return options;
  };
  auto counted = [](std::vector<Word> words, std::vector<long> frequencies) {
    LanguageOptions options;
    options.words = words;
    options.frequencies = frequencies;
    return options;
  };
  auto balanced = [](std::vector<Word> words, long tokens) {
    LanguageOptions options;
    options.words = words;
    options.tokens = tokens;
    options.balanced = true;
    return options;
  };
  auto lengths = [](std::vector<int> lengths, std::vector<std::string> inventory) {
    LanguageOptions options;
    options.wordLengths = lengths;
    options.inventory = inventory;
    return options;
  };
  auto sentences = [](std::vector<Word> words, long perSentence, long tokens) {
    LanguageOptions options;
    options.words = words;
    options.stream = StreamRule::kSentences;
    options.boundaryEvery = perSentence;
    options.tokens = tokens;
    return options;
  };
  // Takes options that are valid on their own and forces the sentences rule with two words per
  // sentence, so the clash with frequencies or repeats is the only fault left.
  auto sentencesWith = [](LanguageOptions options, bool allowRepeats = false) {
    options.stream = StreamRule::kSentences;
    options.boundaryEvery = 2;
    options.allowRepeats = allowRepeats;
    return options;
  };
  // An otherwise valid language with a negative boundary, so only the sign can cause the refusal.
  LanguageOptions negative = given(kSaffran, 10);
  negative.boundaryEvery = -1;
  // Worked numbers: 29 words of 3 syllables need 87 syllables, more than 85; five a's among one b
  // and one c need four separators but have two; 3 tokens in sentences of 2 hold one sentence of 2
  // tokens, too few for 3 words.
  const std::vector<Case> cases = {
      {given({{"a"}, {"b"}, {"a"}}, 5), "word \"a\" given twice"},
      {given({{"a"}}, 2), "with one word, 2 tokens need --allow-repeats"},
      {given(kSaffran, 0), "--tokens must be at least 1"},
      {negative, "--boundary-every must not be negative"},
      {random(0, 3, false), "--random-words must be at least 1"},
      {random(2, 0, false), "--syllables-per-word must be at least 1"},
      {random(29, 3, false),
       "29 words of 3 syllables need 87 syllables; the inventory has 85 (see --reuse-syllables)"},
      {random(86, 1, true), "the inventory spells only 85 distinct words of 1 syllables"},
      {counted({{"a"}, {"b"}, {"c"}}, {5, 1, 1}),
       "counts 5,1,1 cannot be ordered with no word twice in a row (see --allow-repeats)"},
      {counted({{"a"}, {"b"}}, {2, 0}), "--frequencies must be at least 1 each"},
      {counted({{"a"}, {"b"}}, {2, 2, 2}), "3 frequencies for 2 words"},
      {balanced({{"a"}, {"b"}, {"c"}}, 2), "2 tokens cannot hold each of 3 words"},
      {balanced({{"a"}, {"b"}}, kMaxTokens + 1), "--tokens 1000000001: at most 1000000000 tokens"},
      {counted({{"a"}, {"b"}}, {kMaxTokens, 1}), "--frequencies: at most 1000000000 tokens in all"},
      {lengths({2, 3}, {"x", "y", "z", "w"}),
       "words of 2,3 syllables need 5 syllables; the inventory has 4"},
      {lengths({2, 0}, {}), "--word-lengths must be at least 1 each"},
      {lengths({1, 1}, {"x", "x"}), "syllable \"x\" listed twice in the inventory"},
      {lengths({1, 1}, {"x", ""}), "empty syllable in the inventory"},
      {lengths({1, 1}, {"x", "y/z"}), "syllable \"y/z\" of the inventory holds a \"/\" or a blank"},
      {sentences({{"a"}, {"b"}}, 0, 10), "--stream sentences needs --words-per-utterance"},
      {sentences({{"a"}, {"b"}}, 4, 3), "3 tokens fill no sentence of 4 words"},
      {sentences({{"a"}, {"b"}, {"c"}}, 2, 3),
       "3 tokens in sentences of 2 words hold 2, too few for each of 3 words"},
      {sentences({{"a"}}, 2, 10), "with one word, sentences of 2 words would repeat it"},
      {sentences({{"a"}, {"b"}}, 2, kMaxTokens + 1),
       "--tokens 1000000001: at most 1000000000 tokens"},
      {sentencesWith(counted({{"a"}, {"b"}}, {2, 2})), "--stream sentences excludes --frequencies"},
      {sentencesWith(given({{"a"}, {"b"}}, 4), true),
       "--stream sentences excludes --allow-repeats"},
  };
  // The message doubles as the case's name in the failure output when a request is wrongly
  // accepted.
  for (const Case& c : cases) {
    try {
      makeLanguage(c.options);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const LanguageError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The limits themselves are met.
  EXPECT_NO_THROW(makeLanguage(random(17, 5, false)));
  // 85 one-syllable words exactly exhaust the 85 distinct spellings, just as 17 words of 5
  // syllables use all 85 syllables once.
  EXPECT_NO_THROW(makeLanguage(random(85, 1, true)));
  EXPECT_NO_THROW(makeLanguage(given({{"a"}}, 1)));
  // Five a's need four separators and b, c give exactly four: a b a c a b a c a.
  EXPECT_NO_THROW(makeLanguage(counted({{"a"}, {"b"}, {"c"}}, {5, 2, 2})));
  EXPECT_NO_THROW(makeLanguage(balanced({{"a"}, {"b"}, {"c"}}, 3)));
  EXPECT_NO_THROW(makeLanguage(lengths({2, 3}, {"x", "y", "z", "w", "v"})));
  // Words of several lengths are a language; their part-words are not defined.
  EXPECT_NO_THROW(makeLanguage(given({{"a", "b"}, {"c"}}, 5)));
  // Generating the stream is allowed with mixed lengths; only building part-words refuses it.
  try {
    languageTestItems(makeLanguage(given({{"a", "b"}, {"c"}}, 5)), 1);
    ADD_FAILURE() << "part-words of words of two lengths";
  } catch (const LanguageError& e) {
    EXPECT_EQ(std::string(e.what()), "part-words need words of one length");
  }
}

TEST(LanguageTest, RandomWordsUseDistinctSyllablesOfTheInventory) {
  // The front and back entries pin the inventory's order as well as its size of 85.
  EXPECT_EQ(syllableInventory().size(), 85u);
  EXPECT_EQ(syllableInventory().front(), "ba");
  EXPECT_EQ(syllableInventory().back(), "zu");
  LanguageOptions options;
  options.randomWords = 6;
  options.syllablesPerWord = 3;
  options.seed = 11;
  const Language language = makeLanguage(options);
  ASSERT_EQ(language.words.size(), 6u);
  const std::set<std::string> inventory(syllableInventory().begin(), syllableInventory().end());
  std::set<std::string> seen;
  for (const Word& word : language.words) {
    ASSERT_EQ(word.size(), 3u);
    for (const std::string& syllable : word) {
      EXPECT_TRUE(inventory.count(syllable)) << syllable;
      EXPECT_TRUE(seen.insert(syllable).second) << syllable << " used twice";
    }
  }
  // Words come from their own sequence: more tokens, the same words.
  options.tokens = 1000;
  // Changing only the token count leaves the lexicon as it was, while changing the seed gives a
  // different one.
  EXPECT_EQ(makeLanguage(options).words, language.words);
  options.seed = 12;
  EXPECT_NE(makeLanguage(options).words, language.words);
}

// Two calls with the same options must agree on words, tokens and the text of the items under the
// same item seed.
TEST(LanguageTest, SameOptionsGiveTheSameLanguageAndItems) {
  LanguageOptions options;
  options.randomWords = 5;
  options.syllablesPerWord = 2;
  options.reuseSyllables = true;
  options.boundaryEvery = 7;
  options.seed = 99;
  const Language first = makeLanguage(options), second = makeLanguage(options);
  EXPECT_EQ(first.words, second.words);
  EXPECT_EQ(first.tokens, second.tokens);
  EXPECT_EQ(testItemsText(languageTestItems(first, 99)),
            testItemsText(languageTestItems(second, 99)));
  options.seed = 100;
  EXPECT_NE(makeLanguage(options).tokens, first.tokens);
}

// a/b c/d a/b, worked by hand: the junctions give b/c and d/a; of the twelve
// orders of two distinct syllables out of a, b, c, d, the stream holds a/b,
// b/c, c/d and d/a, which leaves eight non-words.
TEST(LanguageTest, TestItemsOfAHandWorkedStream) {
  Language language;
  language.words = {{"a", "b"}, {"c", "d"}};
  language.tokens = {0, 1, 0};
  language.utteranceEnds = {3};
  // The gold text separates words with spaces; the corpus text joins every syllable with "/" and
  // closes each utterance with "//".
  EXPECT_EQ(toGoldText(languageCorpus(language)), "a/b c/d a/b\n");
  EXPECT_EQ(toCorpusText(languageCorpus(language)), "a/b/c/d/a/b//\n");
  const std::set<std::string> free = {"a/c", "a/d", "b/a", "b/d", "c/a", "c/b", "d/b", "d/c"};
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    const std::vector<TestItem> items = languageTestItems(language, seed);
    EXPECT_EQ(itemsOf(items, "word"), (std::vector<std::string>{"a/b", "c/d"}));
    EXPECT_EQ(itemsOf(items, "part-word"), (std::vector<std::string>{"b/c", "d/a"}));
    const std::vector<std::string> nonWords = itemsOf(items, "non-word");
    // Two non-words for two words; the same one-per-word count is checked below with 4 and with 60
    // words.
    ASSERT_EQ(nonWords.size(), 2u);
    EXPECT_NE(nonWords[0], nonWords[1]);
    for (const std::string& item : nonWords) EXPECT_TRUE(free.count(item)) << item;
    ASSERT_EQ(items.size(), 6u);
  }
  // A boundary between the first two tokens: b/c is no longer heard, so it
  // is no part-word but may be a non-word.
  language.utteranceEnds = {1, 3};
  // With ends {1, 3} the first utterance is a/b alone, so the gold text and the corpus text both
  // break after it.
  EXPECT_EQ(toGoldText(languageCorpus(language)), "a/b\nc/d a/b\n");
  EXPECT_EQ(toCorpusText(languageCorpus(language)), "a/b//\nc/d/a/b//\n");
  std::set<std::string> drawn;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const std::vector<TestItem> items = languageTestItems(language, seed);
    EXPECT_EQ(itemsOf(items, "part-word"), (std::vector<std::string>{"d/a"}));
    for (const std::string& item : itemsOf(items, "non-word")) drawn.insert(item);
  }
  // Over 40 seeds b/c, no longer heard, shows up at least once as a non-word, while d/a, still
  // heard inside the second utterance, never does.
  EXPECT_TRUE(drawn.count("b/c"));
  EXPECT_FALSE(drawn.count("d/a"));
}

TEST(LanguageTest, ThreeSyllablePartWordsTakeBothSplitsInStreamOrder) {
  Language language;
  language.words = kSaffran;
  language.tokens = {0, 1, 0};  // tu/pi/ro go/la/bu tu/pi/ro
  language.utteranceEnds = {3};
  // Each junction gives two part-words, the last two syllables plus the next word's first and the
  // last syllable plus the next word's first two, listed junction by junction.
  EXPECT_EQ(itemsOf(languageTestItems(language, 1), "part-word"),
            (std::vector<std::string>{"pi/ro/go", "ro/go/la", "la/bu/tu", "bu/tu/pi"}));
}

TEST(LanguageTest, PartWordsOccurAtJunctionsAndNonWordsNowhere) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    LanguageOptions options;
    options.words = kSaffran;
    options.tokens = 60;
    // Every third seed uses boundaryEvery 0, which yields one utterance of all 60 tokens; the
    // other seeds break every 5 tokens.
    options.boundaryEvery = seed % 3 == 0 ? 0 : 5;
    options.seed = seed;
    const Language language = makeLanguage(options);
    const std::vector<TestItem> items = languageTestItems(language, seed);
    std::set<std::string> distinct;
    std::set<std::string> words;
    for (const Word& word : kSaffran) words.insert(word[0] + "/" + word[1] + "/" + word[2]);
    for (const TestItem& item : items) {
      // No string may appear twice anywhere in the list, across words, part-words and non-words
      // alike.
      EXPECT_TRUE(distinct.insert(item.item).second) << item.item << " listed twice";
      if (item.label == "part-word") {
        EXPECT_TRUE(occurs(language, item.item)) << item.item;
        EXPECT_FALSE(words.count(item.item));
      } else if (item.label == "non-word") {
        EXPECT_FALSE(occurs(language, item.item)) << item.item;
        EXPECT_FALSE(words.count(item.item));
      }
    }
    // Four non-words for the four kSaffran words.
    EXPECT_EQ(itemsOf(items, "non-word").size(), 4u);
    // Every junction inside an utterance is listed through both its splits.
    const std::vector<std::string> parts = itemsOf(items, "part-word");
    const std::set<std::string> partSet(parts.begin(), parts.end());
    size_t start = 0;
    for (size_t end : language.utteranceEnds) {
      // t + 1 < end stops before the last token of the utterance, so junctions across a boundary
      // are not required to be listed.
      for (size_t t = start; t + 1 < end; ++t) {
        const Word& a = kSaffran[language.tokens[t]];
        const Word& b = kSaffran[language.tokens[t + 1]];
        EXPECT_TRUE(partSet.count(a[1] + "/" + a[2] + "/" + b[0]));
        EXPECT_TRUE(partSet.count(a[2] + "/" + b[0] + "/" + b[1]));
      }
      start = end;
    }
  }
}

TEST(LanguageTest, RefusesWhenTooFewNonWordsExist) {
  Language language;
  language.words = {{"a", "b"}, {"b", "a"}};  // the only two orders of a and b
  language.tokens = {0, 1};
  language.utteranceEnds = {2};
  // a/b and b/a are both words and both heard, so every order of the two syllables is taken and no
  // non-word is left.
  try {
    languageTestItems(language, 1);
    ADD_FAILURE() << "accepted";
  } catch (const LanguageError& e) {
    EXPECT_EQ(std::string(e.what()),
              "only 0 non-words exist for 2 words: no other order of 2 distinct syllables is "
              "absent from the stream");
  }
}

TEST(LanguageTest, LargeInventoriesDrawNonWordsByGuessing) {
  // 60 words of 4 syllables from 85 syllables with reuse: far more orders than
  // are enumerated, so non-words are guessed; they must still be absent.
  LanguageOptions options;
  options.randomWords = 60;
  options.syllablesPerWord = 4;
  options.reuseSyllables = true;
  options.tokens = 300;
  options.seed = 5;
  const Language language = makeLanguage(options);
  const std::vector<TestItem> items = languageTestItems(language, 5);
  const std::vector<std::string> nonWords = itemsOf(items, "non-word");
  // Even with many more possible orders than are listed, the count still matches the 60 words.
  ASSERT_EQ(nonWords.size(), 60u);
  for (const std::string& item : nonWords) EXPECT_FALSE(occurs(language, item)) << item;
}

// A header row, then one tab-separated row per item in the given order; an empty list still yields
// the header.
TEST(LanguageTest, TestItemsTextIsATable) {
  EXPECT_EQ(testItemsText({{"a/b", "word"}, {"b/c", "part-word"}}),
            "item\tclass\na/b\tword\nb/c\tpart-word\n");
  EXPECT_EQ(testItemsText({}), "item\tclass\n");
}

// The 18 syllables match the sum of the lengths, 2+2+3+3+4+4, so each seed must use every syllable
// exactly once, which the multiset comparison checks.
TEST(LanguageTest, RandomWordsOfGivenLengthsUseEachSyllableOfTheInventoryOnce) {
  const std::vector<std::string> inventory = {"bA", "bi", "dA", "du", "ti", "tu", "kA", "ki", "lA",
                                              "lu", "gi", "gu", "pA", "pi", "vA", "vu", "zi", "zu"};
  LanguageOptions options;
  options.wordLengths = {2, 2, 3, 3, 4, 4};
  options.inventory = inventory;
  std::set<std::vector<Word>> lexicons;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    options.seed = seed;
    const Language language = makeLanguage(options);
    std::multiset<std::string> used;
    std::vector<int> lengths;
    for (const Word& word : language.words) {
      lengths.push_back(static_cast<int>(word.size()));
      used.insert(word.begin(), word.end());
    }
    EXPECT_EQ(lengths, options.wordLengths);
    EXPECT_EQ(used, std::multiset<std::string>(inventory.begin(), inventory.end()));
    lexicons.insert(language.words);
  }
  // Ten seeds give ten different assignments of syllables to words.
  EXPECT_EQ(lexicons.size(), 10u) << "each seed its own assignment of syllables";
  // A larger inventory: a draw of it, still each syllable once.
  options.wordLengths = {2, 3, 4};
  // Lengths 2, 3 and 4 need 9 of the 18 syllables, so only a subset is drawn, still without
  // repeats.
  const Language small = makeLanguage(options);
  std::set<std::string> seen;
  for (const Word& word : small.words) {
    for (const std::string& syllable : word) {
      EXPECT_TRUE(seen.insert(syllable).second) << syllable;
      EXPECT_TRUE(std::count(inventory.begin(), inventory.end(), syllable)) << syllable;
    }
  }
}

// Worked by hand. a/b c/d e/f/g h/i/j k/l/m/n o/p/q/r joined, rotated by one:
// b c d e f g h i j k l m n o p q r a, cut at 2 3 3 4 4 then 2: b/c d/e/f g/h/i
// j/k/l/m n/o/p/q, and r/a for the first word. With lengths 2 3 4 (a/b c/d/e
// f/g/h/i): b c d e f g h i a cut at 3 4 2: b/c/d e/f/g/h i/a.
TEST(LanguageTest, ShiftedPartWordsOfHandWorkedLexicons) {
  Language language;
  language.words = {{"a", "b"},      {"c", "d"},           {"e", "f", "g"},
                    {"h", "i", "j"}, {"k", "l", "m", "n"}, {"o", "p", "q", "r"}};
  language.tokens = {0, 1, 2, 3, 4, 5};
  language.utteranceEnds = {6};
  const TestSet set = languageTestSet(language, Foils::kShiftedPartWords, 1);
  EXPECT_EQ(goldForms(set.words),
            (std::vector<std::string>{"a/b", "c/d", "e/f/g", "h/i/j", "k/l/m/n", "o/p/q/r"}));
  EXPECT_EQ(goldForms(set.foils),
            (std::vector<std::string>{"r/a", "b/c", "d/e/f", "g/h/i", "j/k/l/m", "n/o/p/q"}));
  language.words = {{"a", "b"}, {"c", "d", "e"}, {"f", "g", "h", "i"}};
  language.tokens = {0, 1, 2};
  language.utteranceEnds = {3};
  EXPECT_EQ(goldForms(languageTestSet(language, Foils::kShiftedPartWords, 1).foils),
            (std::vector<std::string>{"i/a", "b/c/d", "e/f/g/h"}));
  // Asking only for shifted part-words lists the words first and then their foils in word order,
  // each labelled shifted-part-word.
  EXPECT_EQ(testItemsText(languageTestItems(language, {Foils::kShiftedPartWords}, 1)),
            "item\tclass\na/b\tword\nc/d/e\tword\nf/g/h/i\tword\ni/a\tshifted-part-word\n"
            "b/c/d\tshifted-part-word\ne/f/g/h\tshifted-part-word\n");
}

// The frequency-balanced infant design: golatu and daropi twice as frequent
// as pabiku and tibudo; the low-frequency words against tu/da/ro and pi/go/la,
// which span the junctions of the frequent two and, in a random order, are
// heard about as often as a low-frequency word.
TEST(LanguageTest, MatchedPartWordsSpanTheFrequentWordsJunctions) {
  // Indices 2 and 3, go/la/tu and da/ro/pi, carry 90 tokens each; rareApart keeps the two rare
  // words, indices 0 and 1, from ever standing side by side.
  LanguageOptions options;
  options.words = parseWords("pa/bi/ku,ti/bu/do,go/la/tu,da/ro/pi");
  options.frequencies = {45, 45, 90, 90};
  options.rareApart = true;
  double heard = 0;
  const int seeds = 40;
  for (int seed = 1; seed <= seeds; ++seed) {
    options.seed = static_cast<uint64_t>(seed);
    const Language language = makeLanguage(options);
    const TestSet set = languageTestSet(language, Foils::kMatchedPartWords, options.seed);
    EXPECT_EQ(goldForms(set.words), (std::vector<std::string>{"pa/bi/ku", "ti/bu/do"}));
    EXPECT_EQ(goldForms(set.foils), (std::vector<std::string>{"tu/da/ro", "pi/go/la"}));
    EXPECT_EQ(tokenCounts(language), options.frequencies);
    for (size_t t = 0; t + 1 < language.tokens.size(); ++t) {
      ASSERT_NE(language.tokens[t], language.tokens[t + 1]);
      // Both tokens below 2 would mean the two rare words met.
      ASSERT_FALSE(language.tokens[t] < 2 && language.tokens[t + 1] < 2) << "rare words met";
      // tu/da/ro is heard at each 2-then-3 junction and pi/go/la at each 3-then-2; each counts a
      // half, so heard/seeds is the mean hearings of one foil, expected near the rare count of 45.
      heard += (language.tokens[t] == 2 && language.tokens[t + 1] == 3) ? 0.5 : 0;
      heard += (language.tokens[t] == 3 && language.tokens[t + 1] == 2) ? 0.5 : 0;
    }
  }
  EXPECT_NEAR(heard / seeds, 45, 1.5);
  // With counts {45, 45, 45, 90} only one word has the top count, so the matched foils are
  // refused.
  options.frequencies = {45, 45, 45, 90};
  options.rareApart = false;
  try {
    languageTestSet(makeLanguage(options), Foils::kMatchedPartWords, 1);
    ADD_FAILURE() << "one frequent word";
  } catch (const LanguageError& e) {
    EXPECT_EQ(std::string(e.what()), "matched part-words need two words of the highest count");
  }
}

TEST(LanguageTest, FoilNamesRoundTrip) {
  for (const std::string name :
       {"part-words", "non-words", "shifted-part-words", "matched-part-words"}) {
    Foils foils;
    ASSERT_TRUE(parseChoice(name, &foils)) << name;
    // parseChoice takes the plural name and foilLabel gives the singular label, so adding "s" must
    // give the name back; a singular name is rejected.
    EXPECT_EQ(foilLabel(foils) + "s", name);
  }
  Foils foils;
  EXPECT_FALSE(parseChoice("part-word", &foils));
}

}  // namespace
