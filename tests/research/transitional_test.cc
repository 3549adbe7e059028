#include "research/references/transitional.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "research/core/numbers.h"

namespace {

Corpus corpus(const std::string& text) { return parseCorpus(text, Format::kCorpus, "c.txt"); }

std::string segmented(const std::string& training, const std::string& text, TpMeasure measure,
                      TpThreshold threshold) {
  const TransitionalModel model(corpus(training), "t.txt");
  return toGoldText(model.segment(corpus(text), measure, threshold));
}

const double kInfinity = INFINITY;

TEST(TransitionalTest, CountsStayInsideUtterances) {
  // a b c | c d: b c is a pair, c c is not (it spans the boundary).
  const TransitionalModel model(corpus("a/b/c//c/d//"));
  EXPECT_EQ(model.tokens(), 5);
  EXPECT_EQ(model.pairTokens(), 3);
  EXPECT_EQ(model.distinctPairs(), 3);
  EXPECT_EQ(model.count("c"), 2);
  EXPECT_EQ(model.count("z"), 0);
  EXPECT_EQ(model.pairCount("b", "c"), 1);
  EXPECT_EQ(model.pairCount("c", "c"), 0);
  EXPECT_EQ(model.pairCount("c", "z"), 0);
}

TEST(TransitionalTest, MeasuresOfPairsSeenOnceTwiceAndNever) {
  // c(a) = c(b) = c(c) = 2, c(d) = 1, N = 7; c(a,b) = 2, c(b,c) = 1,
  // c(d,c) = 1. mi(b,c) = log2(1 * 7 / (2 * 2)) = log2(1.75); mi(d,c) =
  // log2(7 / 2); mi(a,b) = log2(2 * 7 / 4) = log2(3.5).
  const TransitionalModel model(corpus("a/b/c//a/b//d/c//"));
  struct Case {
    const char *x, *y;
    double ftp, btp, mi;
  };
  const std::vector<Case> cases = {
      {"a", "b", 1.0, 1.0, std::log2(3.5)},
      {"b", "c", 0.5, 0.5, std::log2(1.75)},
      {"d", "c", 1.0, 0.5, std::log2(3.5)},
      {"c", "a", 0.0, 0.0, -kInfinity},  // never adjacent inside an utterance
      {"a", "z", 0.0, 0.0, -kInfinity},  // z never heard
  };
  for (const Case& c : cases) {
    const std::string pair = std::string(c.x) + " " + c.y;
    EXPECT_EQ(model.measure(TpMeasure::kForward, c.x, c.y), c.ftp) << pair;
    EXPECT_EQ(model.measure(TpMeasure::kBackward, c.x, c.y), c.btp) << pair;
    EXPECT_EQ(model.measure(TpMeasure::kMutualInformation, c.x, c.y), c.mi) << pair;
  }
}

TEST(TransitionalTest, MeansOverDistinctPairsAndEntropy) {
  // x y three times, x z and z y once: ftp 3/4, 1/4 and 1/2. The mean over
  // the distinct pairs is 1/2, not the tokens' 3/5.
  const TransitionalModel model(corpus("x/y//x/y//x/y//x/z//z/y//"));
  EXPECT_EQ(model.meanMeasure(TpMeasure::kForward), 0.5);
  // Pairs 3/5, 1/5, 1/5: H = -(0.6 log2 0.6 + 2 * 0.2 log2 0.2).
  EXPECT_DOUBLE_EQ(model.pairEntropy(), -(0.6 * std::log2(0.6) + 0.4 * std::log2(0.2)));
  const TransitionalModel single(corpus("a//b//"));
  EXPECT_TRUE(std::isnan(single.meanMeasure(TpMeasure::kForward)));
  EXPECT_TRUE(std::isnan(single.pairEntropy()));
}

struct SegmentCase {
  const char* what;
  std::string training, text;
  TpMeasure measure;
  TpThreshold threshold;
  std::string expected;
};

TEST(TransitionalTest, SegmentationsWorkedOutByHand) {
  const TpMeasure ftp = TpMeasure::kForward, btp = TpMeasure::kBackward,
                  mi = TpMeasure::kMutualInformation;
  const TpThreshold relative = TpThreshold::kRelative, absolute = TpThreshold::kAbsolute;
  const std::string abcd = "a/b/c/d//a/b//c/d//";  // ftp a b 1, b c 1/2, c d 1
  const std::vector<SegmentCase> cases = {
      {"a dip at the second pair; two syllables have no neighbour", abcd, abcd, ftp, relative,
       "a/b c/d\na/b\nc/d\n"},
      // e f g e h: ftp e f 1/2, f g 1, g e 1, e h 1/2. The first pair is lower
      // than its one neighbour, the last too.
      {"a dip at either end", "e/f/g/e/h//", "e/f/g/e/h//", ftp, relative, "e f/g/e h\n"},
      // p q r s: ftp p q 1/2, q r 1/2, r s 1: no pair strictly lower than
      // both neighbours.
      {"ties make no boundary", "p/q//p/t//q/r/s//", "p/q/r/s//", ftp, relative, "p/q/r/s\n"},
      // Trained on a b | c d: a b and c d have ftp 1, b c was never seen
      // (0), a z and z b hold an unheard syllable (0 and 0, a tie).
      {"unseen pairs in another training text", "a/b//c/d//", "a/b/c/d//a/z/b//", ftp, relative,
       "a/b c/d\na/z/b\n"},
      {"unseen pairs under mi are -infinity", "a/b//c/d//", "a/b/c/d//a/z/b//", mi, relative,
       "a/b c/d\na/z/b\n"},
      // Mean of a b, b c, d c: ftp (1 + 1/2 + 1) / 3; btp (1 + 1/2 + 1/2) / 3.
      {"absolute, ftp", "a/b/c//a/b//d/c//", "a/b/c//d/c//", ftp, absolute, "a/b c\nd/c\n"},
      {"absolute, btp", "a/b/c//a/b//d/c//", "a/b/c//d/c//", btp, absolute, "a/b c\nd c\n"},
      // Every pair has ftp 1, the mean 1: at most the mean is a boundary.
      {"absolute, equal to the mean", "a/b//c/d//", "a/b/c/d//", ftp, absolute, "a b c d\n"},
      // mi: a b, c d log2(4 / 1) = 2, mean 2; b c unseen, -infinity.
      {"absolute, mi", "a/b//c/d//", "a/b/c/d//a//", mi, absolute, "a b c d\na\n"},
  };
  for (const SegmentCase& c : cases) {
    EXPECT_EQ(segmented(c.training, c.text, c.measure, c.threshold), c.expected) << c.what;
  }
}

TEST(TransitionalTest, AbsoluteThresholdWithoutPairsIsRefused) {
  const TransitionalModel model(corpus("a//b//"), "t.txt");
  EXPECT_EQ(toGoldText(model.segment(corpus("a/b//"), TpMeasure::kForward, TpThreshold::kRelative)),
            "a/b\n");
  try {
    model.segment(corpus("a/b//"), TpMeasure::kForward, TpThreshold::kAbsolute);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.file(), "t.txt");
  }
}

TEST(TransitionalTest, GoldInputLosesItsWords) {
  const TransitionalModel model(corpus("a/b/c/d//a/b//c/d//"));
  const Corpus gold = parseCorpus("a b c d\n", Format::kGold, "g.txt");
  EXPECT_EQ(toGoldText(model.segment(gold, TpMeasure::kForward, TpThreshold::kRelative)),
            "a/b c/d\n");
}

TEST(TransitionalTest, ItemScoresAreMeansOfInternalPairs) {
  // ftp: a b 1, b c 1/2, d c 1; mi as in the measures test.
  const TransitionalModel model(corpus("a/b/c//a/b//d/c//"));
  const std::vector<TestItem> items = {
      {"a/b/c", "word"}, {"c/a", "part-word"}, {"a", "word"}, {"a/q/b", "non-word"}, {"d/c", ""}};
  EXPECT_EQ(tpItemsTsv(model.scoreItems(items, {TpMeasure::kForward})),
            "item\tclass\tscore\tpairs\n"
            "a/b/c\tword\t0.75\t2\n"
            "c/a\tpart-word\t0\t1\n"
            "a\tword\tNA\t0\n"
            "a/q/b\tnon-word\tNA\t2\n"
            "d/c\t\t1\t1\n");
  const std::vector<TpItemScore> mi = model.scoreItems(items, {TpMeasure::kMutualInformation});
  EXPECT_EQ(mi[0].score, (std::log2(3.5) + std::log2(1.75)) / 2);
  EXPECT_EQ(mi[1].score, -kInfinity);
  EXPECT_EQ(tpItemsTsv({mi[1]}), "item\tclass\tscore\tpairs\nc/a\tpart-word\t-inf\t1\n");
}

TEST(TransitionalTest, ProductsAndSmoothingWorkedOutByHand) {
  // Pairs a b 2, b c 1, d c 1; the pairs a syllable begins: s(a) 2, s(b) 1,
  // s(d) 1, s(c) 0, so B = {a, b, d}. ftp divides by every occurrence: b
  // ends an utterance once, so b c is 1/2.
  const TransitionalModel model(corpus("a/b/c//a/b//d/c//"));
  const std::vector<TestItem> items = {{"a/b/c", "word"}, {"c/a", ""}, {"b/a", ""},
                                       {"d/c", ""},       {"a", ""},   {"a/q/b", ""}};
  const auto scores = [&](TpScoring scoring) {
    std::string text;
    for (const TpItemScore& s : model.scoreItems(items, scoring)) {
      text += s.defined ? exactNumber(s.score) + " " : "NA ";
    }
    return text;
  };
  // Product of ftp: 1 x 1/2; c a and b a never heard.
  EXPECT_EQ(scores({TpMeasure::kForward, TpScore::kProduct}), "0.5 0 0 1 NA NA ");
  // lambda 0: over the pairs x begins, b c is 1/1.
  EXPECT_EQ(scores({TpMeasure::kForward, TpScore::kProduct, true, 0}), "1 0 0 1 NA NA ");
  // lambda 1, |B| = 3: a b (2 + 1) / (2 + 3), b c (1 + 0) / (1 + 3) (c is
  // not in B), d c 1 / 4, b a (0 + 1) / (1 + 3), c a 0 (c begins no pair).
  EXPECT_EQ(scores({TpMeasure::kForward, TpScore::kProduct, true, 1}),
            exactNumber(0.6 * 0.25) + " 0 0.25 0.25 NA NA ");
  EXPECT_EQ(scores({TpMeasure::kForward, TpScore::kMean, true, 1}),
            exactNumber((0.6 + 0.25) / 2) + " 0 0.25 0.25 NA NA ");
  // Rows of B sum to 1: a's over a, b, c, d.
  double row = 0;
  for (const char* y : {"a", "b", "c", "d"}) {
    row += model
               .scoreItems({{std::string("a/") + y, ""}},
                           {TpMeasure::kForward, TpScore::kMean, true, 2.5})[0]
               .score;
  }
  EXPECT_DOUBLE_EQ(row, 1);
  for (const TpScoring& bad : {TpScoring{TpMeasure::kBackward, TpScore::kMean, true, 1},
                               TpScoring{TpMeasure::kForward, TpScore::kMean, true, -1},
                               TpScoring{TpMeasure::kForward, TpScore::kMean, true, kInfinity},
                               TpScoring{TpMeasure::kMutualInformation, TpScore::kProduct}}) {
    EXPECT_THROW(model.scoreItems(items, bad), UsageError);
  }
}

TEST(TransitionalTest, ExactSumDoesNotDependOnOrder) {
  EXPECT_EQ(exactSum({1e16, 1.0, -1e16}), 1.0);
  EXPECT_EQ(exactSum({0.1, 0.2, 0.3}), 0.6);
  EXPECT_EQ(exactSum({}), 0.0);
  EXPECT_EQ(exactSum({1.0, -kInfinity, 2.0}), -kInfinity);
  std::vector<double> values;
  for (int i = 1; i <= 200; ++i) values.push_back(1.0 / i);
  const double forward = exactSum(values);
  std::reverse(values.begin(), values.end());
  EXPECT_EQ(exactSum(values), forward);
  std::rotate(values.begin(), values.begin() + 77, values.end());
  EXPECT_EQ(exactSum(values), forward);
}

}  // namespace
