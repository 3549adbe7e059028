// The learning step: consumption, the progress bar, trimming, deletions.
#include "learning_util.h"

TEST(StepTest, EmptyInputEndsAtOnce) {
  System sys;
  sys.loadInputFromString("");
  CoutCapture out;
  EXPECT_TRUE(sys.processOneStep(0, 1));
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(sys.processedSyllables, 0);
  EXPECT_EQ(sys.stimuliChunks.getSize(), 0);
}

// The first worked gain example reached through a whole step: the new chunk
// is the focus's oldest element, so the step consumes both its syllables.
TEST(StepTest, CreatedChunkIsConsumedWhole) {
  System sys;
  sys.loadInputFromString("a/b/a/b/c//");
  std::vector<int> memory = repeated(3, 43);
  repeat(memory, {1, 2}, 6);
  memory = concat(memory, {2, 1});
  fillList(sys.stimuliChunks, memory);
  sys.updateCodelengths();

  CoutCapture out;
  EXPECT_FALSE(sys.processOneStep(0, 1));
  ASSERT_EQ(sys.chunks.lastChunk, 5);
  EXPECT_EQ(sys.chunks.getSyllables(4), "a/b/");
  std::vector<int> expected = repeated(3, 43);
  repeat(expected, {4}, 6);
  EXPECT_EQ(readList(sys.stimuliChunks), concat(expected, {2, 1, 4}));
  EXPECT_EQ(readList(sys.inputStream), (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(sys.processedSyllables, 2);
  EXPECT_EQ(sys.processedCharacters, 4);
}

TEST(StepTest, ProgressBarAdvancesWithConsumedSyllables) {
  struct Case {
    const char* corpus;
    int focusCapacity;
    std::vector<int> underscoresPerStep;
  };
  const Case cases[] = {
      {"p/q/r/", 0, {26, 27, 27}},  // one syllable per step
      // The marker counts in the input size, so the bar stops at 60.
      {"p/q/r//", 25, {20, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corpus);
    System sys;
    sys.loadInputFromString(c.corpus);
    sys.focusSizeMax = c.focusCapacity;
    sys.updateCodelengths();
    int step = 0;
    for (int expected : c.underscoresPerStep) {
      CoutCapture out;
      ASSERT_FALSE(sys.processOneStep(0, ++step));
      EXPECT_EQ(out.str(), std::string(expected, '_')) << "step " << step;
    }
    CoutCapture out;
    EXPECT_TRUE(sys.processOneStep(0, ++step));
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(sys.processedSyllables, 3);
  }
}

TEST(StepTest, ProgressBarDrawsAllSyllablesOfAChunkAtOnce) {
  System sys;
  sys.loadInputFromString("ba/bi/bo/");
  ASSERT_EQ(sys.chunks.addChunk(1, 2), 4);
  fillList(sys.focus, {4, 3});
  sys.updateCodelengths();
  CoutCapture out;
  sys.updateProgressbar();
  EXPECT_EQ(out.str(), std::string(53, '_'));
  EXPECT_EQ(sys.progressbarPosition, 53);
  EXPECT_EQ(sys.processedSyllables, 2);
  EXPECT_EQ(sys.processedCharacters, 6);  // closing slashes included
  EXPECT_EQ(readList(sys.focus), (std::vector<int>{4, 3}));
}

TEST(StepTest, TrimmingDropsOldestWhileStrictlyOverCapacity) {
  struct Case {
    const char* name;
    int terminals;
    std::vector<int> memory;
    double capacity;
    std::vector<int> after;
  };
  const Case cases[] = {
      // Four chunks used once each: 2 bits apiece, 8 bits in all.
      {"size equal to capacity kept", 4, {1, 2, 3, 4}, 8.0, {1, 2, 3, 4}},
      {"oldest goes first", 4, {1, 2, 3, 4}, 7.5, {2, 3, 4}},
      {"size re-measured after each removal", 4, {1, 2, 3, 4}, 5.0, {3, 4}},
      {"zero capacity", 4, {1, 2, 3, 4}, 0.0, {}},
      // A lone chunk costs 0 bits, which a zero capacity holds.
      {"zero capacity, zero size", 1, {1, 1}, 0.0, {1, 1}},
      {"negative capacity empties", 1, {1, 1}, -5.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System sys;
    addTerminals(sys, c.terminals);
    fillList(sys.stimuliChunks, c.memory);
    sys.stimuliChunksSizeMax = c.capacity;
    sys.updateCodelengths();
    sys.removeChunksExceedingSimuliChunksSize();
    EXPECT_EQ(readList(sys.stimuliChunks), c.after);
  }
}

// The step consumes a, after which a, b, c and d are used once each: 8 bits.
TEST(StepTest, StepTrimsOnlyWhenStrictlyOverCapacity) {
  struct Case {
    double capacity;
    std::vector<int> memory;
  };
  const Case cases[] = {
      {8.0, {2, 3, 4, 1}},
      {7.99, {3, 4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    System sys;
    sys.loadInputFromString("a/b/c/d/");
    fillList(sys.stimuliChunks, {2, 3, 4});
    sys.focusSizeMax = 0;  // one syllable per step
    sys.stimuliChunksSizeMax = c.capacity;
    sys.updateCodelengths();
    CoutCapture out;
    ASSERT_FALSE(sys.processOneStep(0, 1));
    EXPECT_EQ(readList(sys.stimuliChunks), c.memory);
  }
}

TEST(StepTest, ChildrenOfADeletedChunkAreDeletedOneStepLater) {
  System sys;
  std::string corpus;
  for (int i = 0; i < 10; ++i) corpus += "s/t/";
  sys.loadInputFromString(corpus);
  for (const char* syllable : {"p/", "q/", "r/"}) sys.chunks.addCanonical(syllable);
  ASSERT_EQ(sys.chunks.addChunk(3, 4), 6);
  ASSERT_EQ(sys.chunks.addChunk(6, 5), 7);
  fillList(sys.stimuliChunks, {7});
  sys.stimuliChunksSizeMax = -1.0;  // every step forgets the whole memory
  sys.updateCodelengths();

  CoutCapture out;
  ASSERT_FALSE(sys.processOneStep(0, 1));
  EXPECT_TRUE(sys.chunks.chunks[7].isDeleted);
  EXPECT_EQ(sys.chunks.chunks[7].codelength, 10000.0);
  EXPECT_FALSE(sys.chunks.chunks[6].isDeleted);  // still a child when 7 was judged

  ASSERT_FALSE(sys.processOneStep(0, 2));
  EXPECT_TRUE(sys.chunks.chunks[6].isDeleted);
  for (int id = 1; id <= 5; ++id) EXPECT_FALSE(sys.chunks.chunks[id].isDeleted) << id;
  EXPECT_EQ(sys.chunks.lastChunk, 8);
}

// A chunk that covers the whole focus and reaches the capacity is removed,
// leaving the focus empty; the step then consumes the oldest syllable alone.
TEST(StepTest, FocusEmptiedByCapacityConsumesOldestSyllable) {
  System sys;
  sys.loadInputFromString("p/q/r/");
  ASSERT_EQ(sys.chunks.addChunk(1, 2), 4);
  sys.focusSizeMax = 2;  // p costs log2 3 bits, chunk 4 log2 6
  sys.updateCodelengths();
  EXPECT_FALSE(sys.focusing());
  EXPECT_EQ(sys.focus.getSize(), 0);

  CoutCapture out;
  ASSERT_FALSE(sys.processOneStep(0, 1));
  EXPECT_EQ(readList(sys.stimuliChunks), (std::vector<int>{1}));
  EXPECT_EQ(readList(sys.inputStream), (std::vector<int>{2, 3}));
  EXPECT_EQ(sys.processedSyllables, 1);
  EXPECT_EQ(out.str(), std::string(26, '_'));

  int step = 1;
  while (!sys.processOneStep(0, ++step)) ASSERT_LT(step, 10) << "the run must end";
  EXPECT_EQ(sys.processedSyllables, 3);
}
