#include "research/references/baseline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Five positions inside utterances (a|b, b|c, e|f, f|g, g|h); d has none.
const char* const kText = "a/b/c//d//e/f/g/h//";

std::string baseline(BaselineKind kind, double probability, uint64_t seed,
                     const std::string& text = kText) {
  const Corpus corpus = parseCorpus(text, Format::kCorpus, "c.txt");
  return toGoldText(baselineSegmentation(corpus, kind, probability, seed));
}

TEST(BaselineTest, SyllablesAndUtterances) {
  EXPECT_EQ(baseline(BaselineKind::kSyllable, 0, 1), "a b c\nd\ne f g h\n");
  EXPECT_EQ(baseline(BaselineKind::kUtterance, 0, 1), "a/b/c\nd\ne/f/g/h\n");
  // A gold input's own words are dropped.
  const Corpus gold = parseCorpus("a b/c\n", Format::kGold, "g.txt");
  EXPECT_EQ(toGoldText(baselineSegmentation(gold, BaselineKind::kUtterance, 0, 1)), "a/b/c\n");
}

TEST(BaselineTest, RandomDrawsAreFixedBySeed) {
  // splitmix64 from state 1 gives, as fractions of their top 53 bits, 0.5666,
  // 0.7458, 0.9710, 0.4444, 0.4443; from 7: 0.3898, 0.0168, 0.9008, 0.5829,
  // 0.4524 (worked out with a separate Python implementation). A boundary
  // where the draw is below P.
  EXPECT_EQ(baseline(BaselineKind::kRandom, 0.5, 1), "a/b/c\nd\ne/f g h\n");
  EXPECT_EQ(baseline(BaselineKind::kRandom, 0.6, 1), "a b/c\nd\ne/f g h\n");
  EXPECT_EQ(baseline(BaselineKind::kRandom, 0.5, 7), "a b c\nd\ne/f/g h\n");
  EXPECT_EQ(baseline(BaselineKind::kRandom, 0.0, 7), "a/b/c\nd\ne/f/g/h\n");
  EXPECT_EQ(baseline(BaselineKind::kRandom, 1.0, 7), "a b c\nd\ne f g h\n");
  // An utterance boundary takes no draw: the same positions without d give
  // the same words.
  EXPECT_EQ(baseline(BaselineKind::kRandom, 0.5, 7, "a/b/c//e/f/g/h//"), "a b c\ne/f/g h\n");
}

TEST(BaselineTest, RandomRateFollowsProbability) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "a/b/c/d/e/f//";
  const Corpus corpus = parseCorpus(text, Format::kCorpus, "c.txt");
  for (double p : {0.1, 0.5, 0.9}) {
    const double rate = boundaryRate(baselineSegmentation(corpus, BaselineKind::kRandom, p, 3));
    EXPECT_NEAR(rate, p, 0.02) << p;
  }
}

TEST(BaselineTest, OracleRateOfAGold) {
  // Inside boundaries a|b, f|g, g|h of five positions: 3/5.
  const Corpus gold = parseCorpus("a b/c\nd\ne/f g h\n", Format::kGold, "g.txt");
  EXPECT_EQ(boundaryRate(gold), 0.6);
  EXPECT_EQ(baseline(BaselineKind::kOracle, boundaryRate(gold), 1), "a b/c\nd\ne/f g h\n");
  EXPECT_EQ(boundaryRate(parseCorpus("a\nb\n", Format::kGold, "g.txt")), 0.0);
  EXPECT_EQ(boundaryRate(parseCorpus("", Format::kGold, "g.txt")), 0.0);
}

}  // namespace
