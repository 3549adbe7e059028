// Chunk creation by description-length gain: created, found, revived or not.
#include "learning_util.h"

// a = 1 and b = 2 with frequency 8 each, the pair 6 times in the memory, the
// rest of the total made up by filler chunk 3.
TEST(GainTest, WorkedExamplesCreateFindOrReviveTheChunk) {
  enum Entry { kNone, kLive, kDeleted };
  struct Case {
    const char* name;
    Entry entry;
    int fillers;
    int total;
    const char* gain;
  };
  const Case cases[] = {
      {"new chunk", kNone, 43, 60, "6.52191"},
      {"live entry found", kLive, 22, 40, "10.6611"},
      {"deleted entry revived", kDeleted, 23, 40, "10.6611"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System sys;
    addTerminals(sys, 3);
    if (c.entry != kNone) {
      ASSERT_EQ(sys.chunks.addChunk(1, 2), 4);
      if (c.entry == kDeleted) {
        sys.deleteUnusedChunks();  // nothing uses it yet
        ASSERT_TRUE(sys.chunks.chunks[4].isDeleted);
      }
    }
    // A live entry gives a and b one use each; otherwise a trailing b, a
    // (not a pair) makes up the eighth use.
    const std::vector<int> extra = c.entry == kLive ? std::vector<int>{} : std::vector<int>{2, 1};
    std::vector<int> memory = repeated(3, c.fillers);
    repeat(memory, {1, 2}, 6);
    fillList(sys.stimuliChunks, concat(memory, extra));
    fillList(sys.focus, {1, 2, 1});
    ASSERT_EQ(sys.updateCodelengths(), c.total);
    ASSERT_EQ(sys.chunks.chunks[1].frequency, 8);
    ASSERT_EQ(sys.chunks.chunks[2].frequency, 8);

    EXPECT_EQ(sixDigits(sys.optimize()), c.gain);
    EXPECT_EQ(sys.chunks.lastChunk, 5);
    EXPECT_EQ(sys.chunks.chunks[4].idChild1, 1);
    EXPECT_EQ(sys.chunks.chunks[4].idChild2, 2);
    EXPECT_FALSE(sys.chunks.chunks[4].isDeleted);
    std::vector<int> replaced = repeated(3, c.fillers);
    repeat(replaced, {4}, 6);
    EXPECT_EQ(readList(sys.stimuliChunks), concat(replaced, extra));
    EXPECT_EQ(readList(sys.focus), (std::vector<int>{4, 1}));
  }
}

TEST(GainTest, FirstStepOfTwelveSyllablesCreatesNothing) {
  System sys;
  sys.loadInputFromString("a/b/c/d/e/f/g/h/i/j/k/l/");
  ASSERT_FALSE(sys.focusing());
  CoutCapture out;
  EXPECT_EQ(sixDigits(sys.optimize()), "-8.88968");
  EXPECT_EQ(sys.chunks.lastChunk, 13);
  EXPECT_EQ(sys.stimuliChunks.getSize(), 0);
  EXPECT_EQ(out.str(), "");
}

namespace {

// a = 1 seven times in the memory (the pair (a, a) 3 times), total 10: the
// other chunks hold too little for the merged counts to make sense.
void buildDominatingState(System& sys, const std::vector<int>& focus) {
  addTerminals(sys, 3);
  fillList(sys.stimuliChunks, repeated(1, 7));
  fillList(sys.focus, focus);
  sys.updateCodelengths();
}

}  // namespace

TEST(GainTest, DominatingSelfPairPrintsDiagnosticAndCreatesNothing) {
  System sys;
  buildDominatingState(sys, {1, 1});
  CoutCapture out;
  const double gain = sys.optimize();
  EXPECT_EQ(sixDigits(gain), "-8.96153");
  EXPECT_EQ(out.str(),
            "ERREUR : calcul du gain incorrect.\n"
            "(N=12  A=9  B=9  AB=4)\n"
            "(P1=1.22971  P2=2.29716  P3=2.29716  P4=2.88644   P5=0.251062)\n");
  EXPECT_EQ(sys.chunks.lastChunk, 4);
  EXPECT_EQ(readList(sys.stimuliChunks), repeated(1, 7));
}

TEST(GainTest, FewerThanTwoFocusElementsComputeNothing) {
  // In the dominating state any gain computation would print.
  for (const std::vector<int>& focus : {std::vector<int>{}, std::vector<int>{1}}) {
    SCOPED_TRACE(focus.size());
    System sys;
    buildDominatingState(sys, focus);
    CoutCapture out;
    EXPECT_EQ(sys.optimize(), -1.0);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(readList(sys.focus), focus);
    EXPECT_EQ(sys.chunks.lastChunk, 4);
  }
}

// Pairs of equal ids are merged from the newest end: an odd run keeps its
// oldest element.
TEST(GainTest, RunsOfTheSameChunkMergeFromTheNewestEnd) {
  struct Case {
    std::vector<int> focus;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{1, 1, 1, 2}, {1, 4, 2}},
      {{1, 1, 1, 1}, {4, 4}},
  };
  for (const Case& c : cases) {
    System sys;
    addTerminals(sys, 3);
    // 13 copies of a (6 pairs) among 186 fillers: large enough a total for a
    // positive gain.
    fillList(sys.stimuliChunks, concat(repeated(3, 186), repeated(1, 13)));
    fillList(sys.focus, c.focus);
    sys.updateCodelengths();
    EXPECT_GT(sys.optimize(), 0.0);
    EXPECT_EQ(sys.chunks.lastChunk, 5);
    EXPECT_EQ(readList(sys.focus), c.after);
    EXPECT_EQ(readList(sys.stimuliChunks), concat(concat(repeated(3, 186), {1}), repeated(4, 6)));
  }
}

TEST(GainTest, FullTableSubstitutesNothingButReturnsTheGain) {
  System sys;
  addTerminals(sys, 2);
  // Fill the table with pairs of 100 other syllables, keeping a and b unused.
  for (int i = 3; i <= 102; ++i) sys.chunks.addCanonical("t" + std::to_string(i) + "/");
  for (int i = 3; i <= 102 && sys.chunks.lastChunk < Chunks::kSize; ++i) {
    for (int j = 3; j <= 102 && sys.chunks.lastChunk < Chunks::kSize; ++j) {
      ASSERT_GT(sys.chunks.addChunk(i, j), 0);
    }
  }
  ASSERT_EQ(sys.chunks.lastChunk, Chunks::kSize);
  std::vector<int> memory;
  repeat(memory, {1, 2}, 6);
  fillList(sys.stimuliChunks, memory);
  fillList(sys.focus, {1, 2});
  sys.updateCodelengths();
  const double expected = sys.gainForChunk(1, 2);
  ASSERT_GT(expected, 0.0);

  CoutCapture out;
  EXPECT_DOUBLE_EQ(sys.optimize(), expected);
  EXPECT_EQ(sys.chunks.lastChunk, Chunks::kSize);
  EXPECT_EQ(readList(sys.stimuliChunks), memory);
  EXPECT_EQ(readList(sys.focus), (std::vector<int>{1, 2}));
}
