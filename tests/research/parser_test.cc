#include "research/references/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "research/core/errors.h"
#include "research/core/input.h"
#include "research/core/lines.h"
#include "research/core/numbers.h"
#include "research/core/random.h"

namespace {

using Syllables = std::vector<int>;

// The stream of "a/b//c/" as ids: utterances of letters, a = 0.
struct Stream {
  Syllables syllables;
  std::vector<size_t> ends;
};
Stream stream(const std::string& utterances) {
  Stream s;
  for (char c : utterances) {
    if (c == '|') {
      s.ends.push_back(s.syllables.size());
    } else if (c != ' ') {
      s.syllables.push_back(c - 'a');
    }
  }
  s.ends.push_back(s.syllables.size());
  return s;
}

Syllables unit(const std::string& letters) { return stream(letters).syllables; }

std::string spelled(const Syllables& syllables) {
  std::string text;
  for (int s : syllables) text += static_cast<char>('a' + s);
  return text;
}

// The shaper as "unit weight" lines, heaviest first.
std::map<std::string, double> weights(const Parser& parser) {
  std::map<std::string, double> out;
  for (const ParserUnit& u : parser.shaper()) out[spelled(u.syllables)] = u.weight;
  return out;
}

Parser replaying(const ParserParameters& parameters, std::vector<int> sizes) {
  return Parser(parameters, PerceptSizes::replayed(std::move(sizes), "sizes.txt"));
}

// Dyadic rates: every weight below is exact, so ties are ties.
ParserParameters exactRates() {
  ParserParameters p;
  p.forgetting = 0;
  p.interference = 0.125;
  return p;
}

TEST(ParserTest, PublishedRatesByHand) {
  // a b a b a b, one utterance, sizes 2 1 2 1, Perruchet & Vinter's rates
  // (threshold 1, new unit 1, gain 0.5, forgetting 0.05, interference 0.005).
  // 1. size 2, nothing shapes: units a, b, percept ab; all three enter at 1.
  // 2. size 1 at a b a b: a, b and ab are at 1, not above the threshold:
  //    unit a alone, the percept; a is at least the threshold: gain.
  //    a = 1 + 0.5 - 0.05 = 1.45, b = ab = 1 - 0.05 = 0.95.
  // 3. size 2 at b a b: b (0.95) does not shape: b alone; then a shapes (ab,
  //    0.95, does not): percept ba enters. b is below the threshold: + 1;
  //    a gains. a interferes with every other unit holding an a: ab; not
  //    with ba, entering. a = 1.45 + 0.5 - 0.05 = 1.9; b = 0.95 + 1 - 0.05 =
  //    1.9; ab = 0.95 - 0.005 - 0.05 = 0.895; ba = 1.
  // 4. size 1 at b: b shapes and gains; it interferes with ab and ba.
  //    a = 1.9 - 0.05 = 1.85; b = 1.9 + 0.5 - 0.05 = 2.35;
  //    ab = 0.895 - 0.005 - 0.05 = 0.84; ba = 1 - 0.005 - 0.05 = 0.945.
  const Stream s = stream("ababab");
  Parser parser = replaying(ParserParameters(), {2, 1, 2, 1});
  Percepts percepts;
  parser.hear(s.syllables, s.ends, &percepts);
  EXPECT_EQ(parser.cycles(), 4);
  EXPECT_EQ(percepts.unitEnds, (std::vector<size_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(percepts.perceptEnds, (std::vector<size_t>{2, 3, 5, 6}));
  const std::vector<ParserUnit> shaper = parser.shaper();
  ASSERT_EQ(shaper.size(), 4u);
  const char* const order[] = {"b", "a", "ba", "ab"};
  const double expected[] = {2.35, 1.85, 0.945, 0.84};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(spelled(shaper[i].syllables), order[i]);
    EXPECT_DOUBLE_EQ(shaper[i].weight, expected[i]) << order[i];
  }
  EXPECT_DOUBLE_EQ(parser.totalWeight(), 5.985);
  // Scores: weight over 5.985; absent units and unheard syllables 0.
  const std::vector<double> scores =
      parser.scores({unit("ab"), unit("b"), unit("aba"), {0, -1}, {}});
  EXPECT_DOUBLE_EQ(scores[0], 0.84 / 5.985);
  EXPECT_DOUBLE_EQ(scores[1], 2.35 / 5.985);
  EXPECT_EQ(scores[2], 0.0);
  EXPECT_EQ(scores[3], 0.0);
  EXPECT_EQ(scores[4], 0.0);
}

TEST(ParserTest, PerceptsEndAtUtteranceEnds) {
  // a b | c with sizes 3 then 1: the first percept stops at the boundary
  // with two units (abc never enters), the next cycle starts at c and takes
  // the next size.
  const Stream s = stream("ab|c");
  Parser parser = replaying(ParserParameters(), {3, 1});
  Percepts percepts;
  parser.hear(s.syllables, s.ends, &percepts);
  EXPECT_EQ(percepts.unitEnds, (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(percepts.perceptEnds, (std::vector<size_t>{2, 3}));
  // ab, a and b entered at cycle 1 and forgot once; c entered at cycle 2.
  const std::map<std::string, double> expected = {{"a", 0.95}, {"ab", 0.95}, {"b", 0.95}, {"c", 1}};
  EXPECT_EQ(weights(parser), expected);
  EXPECT_EQ(parser.weight(unit("abc")), 0.0);
}

TEST(ParserTest, ThresholdTiesDoNotShapeButGain) {
  // Utterance 1 (size 2): a, b, ab enter at 1. Utterance 2 (size 2) as the
  // threshold decides, without forgetting or interference:
  //   1      ab does not shape (not above): units a and b, percept ab; all at
  //          least the threshold: each gains 0.5;
  //   0.999  ab shapes: one unit, the percept, gains once; a, b untouched;
  //   1.001  nothing shapes, everything below: each gets 1.
  struct Case {
    double threshold;
    std::vector<size_t> unitEnds;
    std::map<std::string, double> weights;
  };
  const std::vector<Case> cases = {
      {1.0, {1, 2, 3, 4}, {{"a", 1.5}, {"ab", 1.5}, {"b", 1.5}}},
      {0.999, {1, 2, 4}, {{"a", 1}, {"ab", 1.5}, {"b", 1}}},
      {1.001, {1, 2, 3, 4}, {{"a", 2}, {"ab", 2}, {"b", 2}}},
  };
  const Stream s = stream("ab|ab");
  for (const Case& c : cases) {
    ParserParameters p = exactRates();
    p.interference = 0;
    p.threshold = c.threshold;
    Parser parser = replaying(p, {2, 2});
    Percepts percepts;
    parser.hear(s.syllables, s.ends, &percepts);
    EXPECT_EQ(percepts.unitEnds, c.unitEnds) << c.threshold;
    EXPECT_EQ(weights(parser), c.weights) << c.threshold;
  }
}

TEST(ParserTest, RepeatsStrengthenAndInterfereEachTimeButEnterOnce) {
  // Exact rates: no forgetting, interference 0.125.
  // ab (size 2): a, b, ab enter at 1. ab (size 2): none shapes, all gain:
  // 1.5. abab (size 2): ab shapes twice; abab enters. ab gains twice: 2.5;
  // each ab takes 0.125 x (one a + one b) from a and from b: 1.5 - 2 x 0.125
  // = 1.25. cc (size 2): c, new, enters once at 1, and cc at 1.
  const Stream s = stream("ab|ab|abab|cc");
  Parser parser = replaying(exactRates(), {2, 2, 2, 2});
  Percepts percepts;
  parser.hear(s.syllables, s.ends, &percepts);
  EXPECT_EQ(percepts.perceptEnds, (std::vector<size_t>{2, 4, 8, 10}));
  const std::map<std::string, double> expected = {{"a", 1.25}, {"ab", 2.5}, {"abab", 1},
                                                  {"b", 1.25}, {"c", 1},    {"cc", 1}};
  EXPECT_EQ(weights(parser), expected);
  // The final shaper perceives ab twice (abab, at 1, does not shape), then
  // c, a and an unheard syllable alone.
  const Stream test = stream("ababcaz");
  std::vector<size_t> ends;
  parser.perceive(test.syllables, 0, test.syllables.size(), &ends);
  EXPECT_EQ(ends, (std::vector<size_t>{2, 4, 5, 6, 7}));
  ends.clear();
  parser.perceive(test.syllables, 1, 5, &ends);
  EXPECT_EQ(ends, (std::vector<size_t>{2, 4, 5}));
  // A corpus read with the same inventory (a b c first), a unit a word.
  const Corpus corpus = parseCorpus("a/b/a/b/c/a/z//c/c/a/b//", Format::kCorpus, "c.txt");
  EXPECT_EQ(toGoldText(parser.segment(corpus)), "a/b a/b c a z\nc c a/b\n");
}

TEST(ParserTest, InterferenceCountsEachSharedSyllable) {
  // Exact rates. aba (size 3): a enters once, b, aba. ab (size 2): a, b gain
  // (1.5), ab enters. ab (size 2): a and b shape and gain (2); the percept
  // ab (1) gains. a takes 0.125 x 2 from aba (two a's), 0.125 from ab; b
  // takes 0.125 from each. aba = 1 - 0.375 = 0.625; ab = 1.5 - 0.25 = 1.25:
  // the percept itself and the other units of the percept lose like any.
  const Stream s = stream("aba|ab|ab");
  Parser parser = replaying(exactRates(), {3, 2, 2});
  parser.hear(s.syllables, s.ends);
  const std::map<std::string, double> expected = {{"a", 2}, {"ab", 1.25}, {"aba", 0.625}, {"b", 2}};
  EXPECT_EQ(weights(parser), expected);
}

TEST(ParserTest, SyllablesAreForgottenForGoodUnitsReenter) {
  // Forgetting 0.6, no interference: weights 1, 0.4, -0.2 untouched.
  // a b b (sizes 1 1 1): a = 1, 0.4, -0.2: removed at cycle 3, for good;
  //   b = 1, then at the threshold, gains: 1 + 0.5 - 0.6 = 0.9.
  // a b (size 2): a alone does not enter; b below: 0.9 + 1 - 0.6 = 1.3; ab
  //   enters.
  // c c (1 1): c enters, then gains: 0.9; ab = 0.4, then -0.2: removed;
  //   b = 0.7, 0.1.
  // a b (size 2): ab enters again, afresh: 1; b = 0.1 + 1 - 0.6 = 0.5;
  //   c = 0.3; a stays out.
  ParserParameters p;
  p.forgetting = 0.6;
  p.interference = 0;
  const Stream s = stream("abb|ab|cc|ab");
  Parser parser = replaying(p, {1, 1, 1, 2, 1, 1, 2});
  parser.hear(s.syllables, s.ends);
  const std::map<std::string, double> w = weights(parser);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_DOUBLE_EQ(w.at("ab"), 1.0);
  EXPECT_DOUBLE_EQ(w.at("b"), 0.5);
  EXPECT_DOUBLE_EQ(w.at("c"), 0.3);
  EXPECT_TRUE(parser.forgotten(0));
  EXPECT_FALSE(parser.forgotten(1));
  EXPECT_FALSE(parser.forgotten(7));
  EXPECT_EQ(parser.weight(unit("a")), 0.0);
}

TEST(ParserTest, DrawnSizesAreRandomBelowThree) {
  // A seed's sizes are 1 + Random(seed).below(3), one a cycle: the same
  // percepts as replaying them.
  const Stream s = stream("abcabdabcab|dabcabcab|abdab");
  for (uint64_t seed : {1, 7, 12345}) {
    Parser drawn(ParserParameters(), PerceptSizes::drawn(seed));
    Percepts drawnPercepts;
    drawn.hear(s.syllables, s.ends, &drawnPercepts);
    Random random(seed);
    std::vector<int> sizes;
    for (long i = 0; i < drawn.cycles(); ++i)
      sizes.push_back(1 + static_cast<int>(random.below(3)));
    Parser replayed = replaying(ParserParameters(), sizes);
    Percepts replayedPercepts;
    replayed.hear(s.syllables, s.ends, &replayedPercepts);
    EXPECT_EQ(drawnPercepts.unitEnds, replayedPercepts.unitEnds) << seed;
    EXPECT_EQ(drawnPercepts.perceptEnds, replayedPercepts.perceptEnds) << seed;
    EXPECT_EQ(weights(drawn), weights(replayed)) << seed;
  }
}

TEST(ParserTest, RefusesSizesAndParameters) {
  const Stream s = stream("abc|ab");
  // Sizes 1 1 cover a, b; c finds none left.
  Parser parser = replaying(ParserParameters(), {1, 1});
  try {
    parser.hear(s.syllables, s.ends);
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(),
                 "sizes.txt: the 2 percept sizes ran out before the stream's end (syllable 3): a "
                 "replayed sequence gives one size a cycle and is used exactly");
  }
  EXPECT_EQ(parser.cycles(), 2);
  try {
    replaying(ParserParameters(), {2, 0, 1});
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_STREQ(e.what(), "sizes.txt:2: percept size 0: a percept holds at least one unit");
  }
  // Sizes left over are no error; replayed sizes may exceed the range.
  Parser longer = replaying(ParserParameters(), {7, 7, 7});
  longer.hear(s.syllables, s.ends);
  EXPECT_EQ(longer.cycles(), 2);

  auto with = [](auto change) {
    ParserParameters p;
    change(p);
    return p;
  };
  const std::vector<std::pair<ParserParameters, std::string>> refused = {
      {with([](ParserParameters& p) { p.smallestPercept = 0; }), "percept sizes"},
      {with([](ParserParameters& p) { p.largestPercept = 0; }), "percept sizes"},
      {with([](ParserParameters& p) { p.threshold = NAN; }), "threshold"},
      {with([](ParserParameters& p) { p.newUnitWeight = 0; }), "new unit weight"},
      {with([](ParserParameters& p) { p.gain = -0.5; }), "gain"},
      {with([](ParserParameters& p) { p.forgetting = INFINITY; }), "forgetting"},
      {with([](ParserParameters& p) { p.interference = -1e-9; }), "interference"},
      {with([](ParserParameters& p) { p.forgetting = 1e-300; }), "forgetting"},
      {with([](ParserParameters& p) { p.gain = 1e300; }), "gain"},
  };
  for (const auto& c : refused) {
    try {
      Parser(c.first, PerceptSizes::drawn(1));
      ADD_FAILURE() << c.second << " accepted";
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.second), std::string::npos) << e.what();
    }
  }
  // A negative threshold is a threshold: every unit shapes.
  Parser(with([](ParserParameters& p) { p.threshold = -1; }), PerceptSizes::drawn(1));
  // Malformed streams are the caller's fault.
  Parser drawn(ParserParameters(), PerceptSizes::drawn(1));
  EXPECT_THROW(drawn.hear({0, 1}, {1}), std::invalid_argument);
  EXPECT_THROW(drawn.hear({0, 1}, {1, 1, 2}), std::invalid_argument);
  EXPECT_THROW(drawn.hear({0, -1}, {2}), std::invalid_argument);
}

TEST(ParserTest, ReadsSizeFilesAndReportsProgress) {
  // Blanks around a size, a carriage return, leading zeros and blank lines
  // are fine; the refusals are the command's end-to-end case.
  EXPECT_EQ(parsePerceptSizes("2\r\n 007 \n\n\t1", "s.txt"), (std::vector<int>{2, 7, 1}));
  EXPECT_EQ(parsePerceptSizes("", "s.txt"), std::vector<int>());

  // 10,000 syllables, one a cycle: progress between cycles, every 4096 and
  // at the end; what it throws stops the stream there, those cycles heard.
  Stream s;
  for (int i = 0; i < 10000; ++i) s.syllables.push_back(i % 7);
  s.ends = {5000, 10000};
  std::vector<size_t> done;
  Parser parser = replaying(ParserParameters(), std::vector<int>(10000, 1));
  parser.hear(s.syllables, s.ends, nullptr, [&](size_t heard, size_t total) {
    EXPECT_EQ(total, 10000u);
    done.push_back(heard);
  });
  EXPECT_EQ(done, (std::vector<size_t>{4096, 8192, 10000}));
  Parser stopped = replaying(ParserParameters(), std::vector<int>(10000, 1));
  EXPECT_THROW(stopped.hear(s.syllables, s.ends, nullptr,
                            [](size_t, size_t) { throw std::runtime_error("stop"); }),
               std::runtime_error);
  EXPECT_EQ(stopped.cycles(), 4096);
}

TEST(ParserTest, PublishedCheckOnTheSaffranStream) {
  // The authors' stream, sizes and weights, when dropped in (see the
  // folder's README): the same units, each weight to 0.001.
  const std::string folder = std::string(SYLLEX_FIXTURES) + "/parser_published/";
  for (const char* file : {"stream.txt", "sizes.txt", "weights.tsv"}) {
    if (!std::ifstream(folder + file)) {
      GTEST_SKIP() << "no " << file << " in " << folder
                   << ": the authors' weights for the Saffran et al. (1996) stream are not "
                      "available here (see the README there)";
    }
  }
  Corpus stream =
      parseCorpus(readInput(folder + "stream.txt"), Format::kCorpus, folder + "stream.txt");
  ParserRun run =
      runParser(std::move(stream), ParserParameters(),
                PerceptSizes::replayed(
                    parsePerceptSizes(readInput(folder + "sizes.txt"), "sizes.txt"), "sizes.txt"),
                SegmentationMode::kOnline);
  std::map<std::string, double> ours;
  for (const ParserUnit& unit : run.parser.shaper()) {
    ours[parserUnitName(unit.syllables, run.segmentation.inventory)] = unit.weight;
  }
  std::map<std::string, double> theirs;
  bool header = true;
  forEachLine(readInput(folder + "weights.tsv"), [&](const std::string& line, int) {
    const std::vector<std::string> fields = tokensOf(line);
    if (fields.empty() || std::exchange(header, false)) return;
    ASSERT_GE(fields.size(), 2u) << line;
    theirs[fields[0]] = std::stod(fields[1]);
  });
  ASSERT_FALSE(theirs.empty());
  for (const auto& unit : theirs) {
    ASSERT_EQ(ours.count(unit.first), 1u) << unit.first << " missing";
    EXPECT_NEAR(ours[unit.first], unit.second, 0.001) << unit.first;
  }
  for (const auto& unit : ours) EXPECT_EQ(theirs.count(unit.first), 1u) << unit.first << " extra";
}

}  // namespace
