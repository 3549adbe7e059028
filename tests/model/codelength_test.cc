// Codelengths and the sizes of the memory and the focus.
#include "learning_util.h"

TEST(CodelengthTest, WorkedExampleCountsMemoryAndChildrenOnly) {
  System sys;
  addTerminals(sys, 3);
  ASSERT_EQ(sys.chunks.addChunk(1, 2), 4);
  fillList(sys.stimuliChunks, {4, 3, 4});
  // The focus and the input stream must not count.
  fillList(sys.focus, {1, 1, 4});
  fillList(sys.inputStream, {2, 2, 3});

  EXPECT_EQ(sys.updateCodelengths(), 9);
  const int frequencies[] = {0, 2, 2, 2, 3};
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(sys.chunks.chunks[id].frequency, frequencies[id]);
  for (int id = 1; id <= 3; ++id) EXPECT_NEAR(sys.chunks.chunks[id].codelength, 2.169925, 1e-5);
  EXPECT_NEAR(sys.chunks.chunks[4].codelength, 1.584963, 1e-5);
  EXPECT_NEAR(sys.getStimuliChunksSize(), 5.339850, 1e-5);
  // Sizes recompute first, so a spent priority order does not leak into them.
  sys.chunks.updateChunkPriority();
  EXPECT_NEAR(sys.getFocusSize(), 2 * 2.169925 + 1.584963, 1e-5);
}

TEST(CodelengthTest, EmptyMemoryGivesEveryChunkLog2OfTheCount) {
  System sys;
  sys.loadInputFromString("a/b/c/d/e/f/g/h/i/j/k/l/");
  EXPECT_EQ(sys.updateCodelengths(), 12);
  for (int id = 1; id <= 12; ++id) EXPECT_NEAR(sys.chunks.chunks[id].codelength, 3.584963, 1e-5);
  EXPECT_EQ(sys.getStimuliChunksSize(), 0.0);
  EXPECT_EQ(sys.getFocusSize(), 0.0);
}

TEST(CodelengthTest, DeletedChunkCountsForNobody) {
  System sys;
  addTerminals(sys, 3);
  ASSERT_EQ(sys.chunks.addChunk(1, 2), 4);
  ASSERT_EQ(sys.chunks.addChunk(4, 3), 5);
  ASSERT_EQ(sys.chunks.addChunk(3, 3), 6);  // both children the same: two uses of 3
  fillList(sys.stimuliChunks, {5, 4});
  EXPECT_EQ(sys.updateCodelengths(), 14);
  const int before[] = {0, 2, 2, 4, 3, 2, 1};
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(sys.chunks.chunks[id].frequency, before[id]) << id;

  // Chunk 4 stays in the memory and is still named by chunk 5, yet gets no
  // credit, and its own children lose the use it gave them.
  sys.chunks.chunks[4].isDeleted = true;
  EXPECT_EQ(sys.updateCodelengths(), 9);
  const int after[] = {0, 1, 1, 4, 3, 2, 1};
  for (int id = 1; id <= 6; ++id) EXPECT_EQ(sys.chunks.chunks[id].frequency, after[id]) << id;
  EXPECT_EQ(sys.chunks.chunks[4].codelength, 10000.0);
  EXPECT_NEAR(sys.chunks.chunks[5].codelength, std::log2(9.0 / 2), 1e-9);
}
