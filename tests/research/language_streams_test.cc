// The streams of artificial languages: counts, repeats, utterances, and the
// sentences of Frank et al. (2010)'s designs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "research/experiments/language.h"

namespace {

const std::vector<Word> kSaffran = {
    {"tu", "pi", "ro"}, {"go", "la", "bu"}, {"bi", "da", "ku"}, {"pa", "do", "ti"}};

TEST(LanguageTest, StreamHasTheTokensUtterancesAndNoRepeats) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    LanguageOptions options;
    options.words = kSaffran;
    options.tokens = 181;
    options.boundaryEvery = 20;
    options.seed = seed;
    const Language language = makeLanguage(options);
    ASSERT_EQ(language.tokens.size(), 181u);
    std::vector<size_t> ends;
    for (size_t end = 20; end < 181; end += 20) ends.push_back(end);
    ends.push_back(181);
    EXPECT_EQ(language.utteranceEnds, ends);
    for (size_t t = 1; t < language.tokens.size(); ++t) {
      ASSERT_NE(language.tokens[t], language.tokens[t - 1]) << "seed " << seed << " token " << t;
    }
    std::set<int> used(language.tokens.begin(), language.tokens.end());
    EXPECT_EQ(used.size(), 4u) << "every word appears in 181 tokens";
  }
}

TEST(LanguageTest, RepeatsOnlyWhenAllowed) {
  LanguageOptions options;
  options.words = {{"a"}, {"b"}};
  options.tokens = 50;
  // Without repeats two words can only alternate.
  const Language alternating = makeLanguage(options);
  for (size_t t = 1; t < 50; ++t) EXPECT_NE(alternating.tokens[t], alternating.tokens[t - 1]);
  options.allowRepeats = true;
  const Language free = makeLanguage(options);
  int repeats = 0;
  for (size_t t = 1; t < 50; ++t) repeats += free.tokens[t] == free.tokens[t - 1];
  EXPECT_GT(repeats, 0);  // 49 fair coin flips never all differ but once in 2^49
  options.words = {{"a"}};
  EXPECT_EQ(makeLanguage(options).tokens, std::vector<int>(50, 0));
}

// The designs' streams: every word exactly its count, never twice in a row,
// K words an utterance; counts near the limit (5 among 4 others) included.
TEST(LanguageTest, CountedStreamsHoldEachWordItsCountWithoutRepeats) {
  struct Case {
    std::vector<long> frequencies;  // empty: balanced over tokens
    long tokens;
    long perUtterance;
    bool allowRepeats;
  };
  const std::vector<Case> cases = {
      {{45, 45, 90, 90}, 0, 0, false},
      {{5, 2, 2}, 0, 1, false},
      {{3, 2}, 0, 2, false},
      {{1, 1}, 0, 0, false},
      {{}, 600, 4, false},
      {{}, 100, 24, false},
      {{}, 48, 1, false},
      {{}, 7, 3, false},
      {{4, 1}, 0, 0, true},
  };
  const std::vector<Word> six = {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}};
  for (const Case& c : cases) {
    for (uint64_t seed = 1; seed <= 30; ++seed) {
      LanguageOptions options;
      const size_t n = c.frequencies.empty() ? six.size() : c.frequencies.size();
      options.words.assign(six.begin(), six.begin() + n);
      options.frequencies = c.frequencies;
      options.balanced = c.frequencies.empty();
      options.tokens = c.frequencies.empty() ? c.tokens : 180;
      options.boundaryEvery = c.perUtterance;
      options.allowRepeats = c.allowRepeats;
      options.seed = seed;
      const Language language = makeLanguage(options);
      const std::string what = "seed " + std::to_string(seed) + ", " +
                               std::to_string(c.frequencies.size()) + " frequencies, " +
                               std::to_string(c.tokens) + " tokens";
      const std::vector<long> counts = tokenCounts(language);
      if (!c.frequencies.empty()) {
        EXPECT_EQ(counts, c.frequencies) << what;
      } else {
        // tokens / n each, the remainder one more each.
        const long base = c.tokens / static_cast<long>(n);
        long more = 0;
        for (long count : counts) {
          EXPECT_TRUE(count == base || count == base + 1) << what;
          more += count - base;
        }
        EXPECT_EQ(more, c.tokens % static_cast<long>(n)) << what;
      }
      for (size_t t = 1; t < language.tokens.size() && !c.allowRepeats; ++t) {
        ASSERT_NE(language.tokens[t], language.tokens[t - 1]) << what << ", token " << t;
      }
      const size_t total = language.tokens.size();
      std::vector<size_t> ends;
      const size_t every = c.perUtterance > 0 ? static_cast<size_t>(c.perUtterance) : total;
      for (size_t end = every; end < total; end += every) ends.push_back(end);
      ends.push_back(total);
      EXPECT_EQ(language.utteranceEnds, ends) << what;
      EXPECT_EQ(makeLanguage(options).tokens, language.tokens) << what << ": not repeatable";
    }
  }
}

LanguageOptions sentenceOptions(int words, long perSentence, long tokens, uint64_t seed) {
  LanguageOptions options;
  for (int w = 0; w < words; ++w) options.words.push_back({"w" + std::to_string(w)});
  options.stream = StreamRule::kSentences;
  options.boundaryEvery = perSentence;
  options.tokens = tokens;
  options.seed = seed;
  return options;
}

// The sentences rule's guarantees, on many seeds: floor(T / L) sentences of
// exactly L words; the counts as even as possible over the tokens they hold;
// no word twice in a row inside a sentence, nor more than ceil(L / N) times
// in one, so no repeated word at all when L <= N. The cases: Frank et al.
// (2010)'s E1 to E3, L = N, L > N, T divisible by neither N nor L, one word.
TEST(LanguageTest, SentencesKeepTheAuthorsRule) {
  struct Case {
    int words;
    long perSentence, tokens;
  };
  const std::vector<Case> cases = {
      {6, 1, 600},  {6, 2, 600}, {6, 3, 600}, {6, 4, 600},  {6, 6, 600}, {6, 8, 600},  {6, 12, 600},
      {6, 24, 600}, {6, 4, 48},  {6, 4, 100}, {6, 4, 1200}, {3, 4, 600}, {4, 4, 600},  {5, 4, 600},
      {9, 4, 600},  {2, 2, 9},   {2, 3, 11},  {2, 5, 37},   {3, 7, 50},  {4, 3, 50},   {5, 3, 101},
      {7, 3, 100},  {7, 7, 20},  {9, 4, 13},  {1, 1, 5},    {4, 10, 27}, {13, 5, 130},
  };
  for (const Case& c : cases) {
    const long sentences = c.tokens / c.perSentence, held = sentences * c.perSentence;
    const long cap = (c.perSentence + c.words - 1) / c.words;
    long repeated = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
      const LanguageOptions options = sentenceOptions(c.words, c.perSentence, c.tokens, seed);
      const Language language = makeLanguage(options);
      const std::string what = std::to_string(c.words) + " words, " +
                               std::to_string(c.perSentence) + " a sentence, " +
                               std::to_string(c.tokens) + " tokens, seed " + std::to_string(seed);
      ASSERT_EQ(static_cast<long>(language.tokens.size()), held) << what;
      ASSERT_EQ(static_cast<long>(language.utteranceEnds.size()), sentences) << what;
      size_t start = 0;
      for (size_t end : language.utteranceEnds) {
        ASSERT_EQ(static_cast<long>(end - start), c.perSentence) << what;
        std::map<int, long> inSentence;
        for (size_t t = start; t < end; ++t) {
          ASSERT_TRUE(t == start || language.tokens[t] != language.tokens[t - 1])
              << what << ": a word twice in a row at token " << t;
          ASSERT_LE(++inSentence[language.tokens[t]], cap) << what << ", token " << t;
        }
        repeated += static_cast<long>(inSentence.size()) < c.perSentence;
        start = end;
      }
      const long base = held / c.words;
      long more = 0;
      for (long count : tokenCounts(language)) {
        ASSERT_TRUE(count == base || count == base + 1) << what << ": a count of " << count;
        more += count - base;
      }
      EXPECT_EQ(more, held % c.words) << what;
      EXPECT_EQ(makeLanguage(options).tokens, language.tokens) << what << ": not repeatable";
    }
    if (c.perSentence <= c.words) {
      EXPECT_EQ(repeated, 0) << c.words << " words, " << c.perSentence << " a sentence";
    }
  }
}

// The draw against an exhaustive search: each token among the words after
// which some completion exists, found by trying every continuation, in
// proportion to the remaining tokens, from the seed's token sequence as
// language.cc derives it. Any error in the feasibility condition, too strict
// or too loose, changes a sum drawn from and so the streams.
class SentencesByExhaustion {
 public:
  SentencesByExhaustion(int words, long perSentence)
      : words_(words), perSentence_(perSentence), cap_((perSentence + words - 1) / words) {}

  std::vector<int> draw(long tokens, uint64_t seed) {
    Random mixer(seed ^ (2 * 0xd1b54a32d192ed03ULL));
    Random random(mixer.next());
    const long held = tokens / perSentence_ * perSentence_;
    std::vector<long> counts(words_, held / words_);
    std::vector<int> order(words_);
    for (int w = 0; w < words_; ++w) order[w] = w;
    for (long i = 0; i < held % words_; ++i) {
      std::swap(order[i], order[i + random.below(words_ - i)]);
      ++counts[order[i]];
    }
    std::vector<long> inSentence(words_, 0);
    std::vector<int> stream;
    for (long t = 0; t < held; ++t) {
      const int previous = t % perSentence_ == 0 ? -1 : stream.back();
      if (t % perSentence_ == 0) std::fill(inSentence.begin(), inSentence.end(), 0);
      std::vector<long> weights(words_, 0);
      long sum = 0;
      for (int w = 0; w < words_; ++w) {
        if (allowed(counts, inSentence, previous, w)) {
          --counts[w], ++inSentence[w];
          if (possible(counts, inSentence, w, held - t - 1)) weights[w] = counts[w] + 1;
          ++counts[w], --inSentence[w];
        }
        sum += weights[w];
      }
      long pick = static_cast<long>(random.below(static_cast<uint64_t>(sum)));
      int w = 0;
      while (pick >= weights[w]) pick -= weights[w++];
      --counts[w], ++inSentence[w];
      stream.push_back(w);
    }
    return stream;
  }

 private:
  bool allowed(const std::vector<long>& counts, const std::vector<long>& inSentence, int previous,
               int w) const {
    return counts[w] > 0 && w != previous && inSentence[w] < cap_;
  }

  // Whether left tokens can still follow, previous the last word drawn.
  bool possible(std::vector<long>& counts, std::vector<long>& inSentence, int previous, long left) {
    if (left == 0) return true;
    std::vector<long> sentence = inSentence;
    if (left % perSentence_ == 0) {  // a new sentence starts
      std::fill(sentence.begin(), sentence.end(), 0);
      previous = -1;
    }
    const auto key = std::make_tuple(counts, sentence, previous);
    const auto known = memo_.find(key);
    if (known != memo_.end()) return known->second;
    bool found = false;
    for (int w = 0; w < words_ && !found; ++w) {
      if (!allowed(counts, sentence, previous, w)) continue;
      --counts[w], ++sentence[w];
      found = possible(counts, sentence, w, left - 1);
      ++counts[w], --sentence[w];
    }
    memo_[key] = found;
    return found;
  }

  int words_;
  long perSentence_, cap_;
  std::map<std::tuple<std::vector<long>, std::vector<long>, int>, bool> memo_;
};

TEST(LanguageTest, SentencesDrawAmongTheWordsThatLeaveACompletion) {
  const std::vector<std::tuple<int, long, long>> cases = {
      {2, 2, 8},  {2, 3, 12}, {3, 2, 12}, {3, 3, 10}, {3, 4, 12}, {3, 5, 15}, {4, 4, 16},
      {4, 6, 13}, {5, 3, 11}, {4, 3, 14}, {6, 4, 24}, {6, 6, 18}, {8, 3, 22}, {5, 8, 24},
  };
  for (const auto& [words, perSentence, tokens] : cases) {
    SentencesByExhaustion exhaustive(words, perSentence);
    for (uint64_t seed = 1; seed <= 300; ++seed) {
      ASSERT_EQ(makeLanguage(sentenceOptions(words, perSentence, tokens, seed)).tokens,
                exhaustive.draw(tokens, seed))
          << words << " words, " << perSentence << " a sentence, " << tokens << " tokens, seed "
          << seed;
    }
  }
}

}  // namespace
