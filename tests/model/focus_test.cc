// Focusing: the priority order, the factorization, the capacity rule, boundaries.
#include "learning_util.h"

// Stream p q r // p with chunks 4 = p q and 5 = q r competing for q: the
// chunk applied first takes it.
TEST(FocusTest, PriorityOrderDecidesBetweenCompetingChunks) {
  struct Case {
    const char* name;
    int usesOf4, usesOf5;
    std::vector<int> deleted;
    std::vector<int> focus;
  };
  const Case cases[] = {
      {"shorter codelength of 5 wins", 3, 4, {}, {1, 5}},
      {"shorter codelength of 4 wins", 4, 3, {}, {4, 3}},
      {"tie goes to the lower id", 3, 3, {}, {4, 3}},
      {"deleted chunks are never applied", 3, 4, {4, 5}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System sys;
    sys.loadInputFromString("p/q/r//p/");
    ASSERT_EQ(sys.chunks.addChunk(1, 2), 4);
    ASSERT_EQ(sys.chunks.addChunk(2, 3), 5);
    fillList(sys.stimuliChunks, concat(repeated(4, c.usesOf4), repeated(5, c.usesOf5)));
    for (int id : c.deleted) sys.chunks.chunks[id].isDeleted = true;
    sys.updateCodelengths();

    EXPECT_FALSE(sys.focusing());
    EXPECT_EQ(readList(sys.focus), c.focus);
    EXPECT_EQ(readList(sys.inputStream), (std::vector<int>{1, 2, 3, 0, 1}));
  }
}

TEST(FocusTest, FactorizationAppliesChunksInPriorityOrder) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> composites;  // created in order from id 4
    std::vector<int> memory;
    std::vector<int> focus;
    std::vector<int> after;
    int firstInPriority;
  };
  const Case cases[] = {
      {"earlier chunk takes the shared syllable",
       {{1, 2}, {2, 3}},
       {4, 4, 4, 5, 5, 5, 5},
       {1, 2, 3},
       {1, 5},
       5},
      {"of overlapping occurrences the newer one", {{1, 1}}, {4, 4, 4}, {1, 1, 1}, {1, 4}, 4},
      // Chunk 5 spells p q r, but chunk 4 has already taken p q.
      {"no match across a replaced run", {{1, 2}, {4, 3}}, {4, 4}, {1, 2, 3}, {4, 3}, 4},
      // The memory gives 4 frequency 4, 1 and 2 frequency 2: 4 comes first.
      {"a composite element divides the syllables", {{1, 2}}, {4, 4, 4}, {1, 4, 2}, {1, 4, 2}, 4},
      {"runs on both sides of a composite", {{1, 2}}, {4, 4, 4}, {1, 2, 4, 1, 2}, {4, 4, 4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System sys;
    addTerminals(sys, 3);
    for (const auto& [child1, child2] : c.composites) sys.chunks.addChunk(child1, child2);
    fillList(sys.stimuliChunks, c.memory);
    fillList(sys.focus, c.focus);
    sys.updateCodelengths();
    std::vector<double> codelengths;
    for (int id = 1; id < sys.chunks.lastChunk; ++id) {
      codelengths.push_back(sys.chunks.chunks[id].codelength);
    }

    sys.factorizeFocus();
    EXPECT_EQ(readList(sys.focus), c.after);
    EXPECT_EQ(sys.chunks.priority[1], c.firstInPriority);
    // Building the priority order spends the codelengths; they come back.
    for (int id = 1; id < sys.chunks.lastChunk; ++id) {
      EXPECT_EQ(sys.chunks.chunks[id].codelength, codelengths[id - 1]) << id;
    }
  }
}

// Four syllables and an empty memory: every codelength is exactly 2 bits, so
// two syllables make exactly 4. A single syllable is taken whatever the
// capacity.
TEST(FocusTest, CapacityRuleCountsEqualAsFull) {
  struct Case {
    int capacity;
    std::vector<int> focus;
  };
  const Case cases[] = {
      {-1, {1}}, {2, {1}}, {4, {1}}, {5, {1, 2}}, {6, {1, 2}}, {7, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    System sys;
    sys.loadInputFromString("a/b/c/d/a/b/c/d/");
    sys.focusSizeMax = c.capacity;
    sys.updateCodelengths();
    EXPECT_FALSE(sys.focusing());
    EXPECT_EQ(readList(sys.focus), c.focus);
    EXPECT_EQ(sys.inputStream.getSize(), 8);
  }
}

TEST(FocusTest, CapacityRuleRemovesTheWholeNewestChunk) {
  System sys;
  sys.loadInputFromString("p/q/r/p/");
  ASSERT_EQ(sys.chunks.addChunk(2, 3), 4);
  // Codelengths: p log2 6, q and r log2 3, chunk 4 log2 6. Two syllables
  // make 4.17 bits, three (p, chunk 4) 5.17 bits.
  sys.focusSizeMax = 5;
  sys.updateCodelengths();
  EXPECT_FALSE(sys.focusing());
  EXPECT_EQ(readList(sys.focus), (std::vector<int>{1}));
}

TEST(FocusTest, BoundariesAndEndOfStream) {
  struct Case {
    const char* name;
    std::vector<int> stream;
    bool exhausted;
    std::vector<int> focus;
    std::vector<int> streamAfter;
  };
  const Case cases[] = {
      {"empty stream", {}, true, {}, {}},
      {"only markers", {0, 0}, true, {}, {}},
      {"everything fits", {1, 2}, true, {1, 2}, {1, 2}},
      {"leading markers dropped, later ones kept", {0, 0, 1, 2, 0, 3}, false, {1, 2}, {1, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System sys;
    addTerminals(sys, 3);
    fillList(sys.inputStream, c.stream);
    sys.updateCodelengths();
    EXPECT_EQ(sys.focusing(), c.exhausted);
    EXPECT_EQ(readList(sys.focus), c.focus);
    EXPECT_EQ(readList(sys.inputStream), c.streamAfter);
  }
}
