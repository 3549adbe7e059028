// Whole runs of the learning cycle: words found, kept counts against recounts.
#include "learning_util.h"

namespace {

// Four three-syllable words in random order, never one word twice in a row:
// within words the next syllable is certain, across words it is not.
const std::vector<std::string> kWords = {"ba/di/ku/", "go/la/tu/", "pi/ro/me/", "ne/so/fa/"};

std::string artificialLanguage(int wordCount) {
  std::mt19937 rng(20240611u);
  std::string corpus;
  int previous = 0;
  for (int i = 0; i < wordCount; ++i) {
    const int word = (previous + 1 + static_cast<int>(rng() % 3)) % 4;
    corpus += kWords[word];
    previous = word;
  }
  return corpus;
}

}  // namespace

TEST(LearningTest, FindsTheWordsOfAnArtificialLanguage) {
  System sys;
  sys.loadInputFromString(artificialLanguage(400));
  CoutCapture out;
  int step = 0;
  while (!sys.processOneStep(0, ++step)) {
  }
  EXPECT_EQ(out.str().find("ERREUR"), std::string::npos);

  std::set<std::string> lexicon;
  for (int id = 1; id < sys.chunks.lastChunk; ++id) {
    if (!sys.chunks.chunks[id].isDeleted) lexicon.insert(sys.chunks.getSyllables(id));
  }
  for (const std::string& word : kWords) EXPECT_EQ(lexicon.count(word), 1u) << word;
}

// The step may keep its counts as it goes; a twin that recounts everything
// after every step must learn exactly the same. A small memory makes chunks
// be forgotten, deleted and revived along the way.
TEST(LearningTest, KeptCountsAgreeWithAFullRecountAtEveryStep) {
  const std::string corpus = artificialLanguage(400);
  System kept;
  System recounted;
  for (System* sys : {&kept, &recounted}) {
    sys->loadInputFromString(corpus);
    sys->stimuliChunksSizeMax = 120.0;
    sys->updateCodelengths();
  }
  CoutCapture out;
  int deletions = 0;
  int revivals = 0;
  std::vector<bool> wasDeleted(Chunks::kSize, false);
  for (int step = 1;; ++step) {
    const bool done = kept.processOneStep(0, step);
    ASSERT_EQ(recounted.processOneStep(0, step), done) << "step " << step;
    if (done) break;
    recounted.updateCodelengths();
    ASSERT_EQ(kept.chunks.lastChunk, recounted.chunks.lastChunk) << "step " << step;
    ASSERT_EQ(readList(kept.stimuliChunks), readList(recounted.stimuliChunks)) << "step " << step;
    for (int id = 1; id < kept.chunks.lastChunk; ++id) {
      const Chunk& chunk = kept.chunks.chunks[id];
      ASSERT_EQ(chunk.isDeleted, recounted.chunks.chunks[id].isDeleted) << "step " << step;
      ASSERT_EQ(chunk.frequency, recounted.chunks.chunks[id].frequency)
          << "chunk " << id << ", step " << step;
      if (chunk.isDeleted && !wasDeleted[id]) ++deletions;
      if (!chunk.isDeleted && wasDeleted[id]) ++revivals;
      wasDeleted[id] = chunk.isDeleted;
    }
  }
  EXPECT_GT(deletions, 0);
  EXPECT_GT(revivals, 0);
}
