/*
 * Wraps one owned System as a single learning run whose engine messages go to the stream given at
 * construction. Each call that may make the engine write holds a MessageRedirect on that stream
 * for its duration. The expected order is: construct (or load a parameter file), load the corpus
 * once, then call step or run until step returns false, then query the lexicon, curves and chunks.
 * step splits the engine's step into beginStep and endStep so that a record can read the focus in
 * between, before the consumed element leaves it.
 */
#include "model/learner.h"

#include <algorithm>

#include "containers/messages.h"
#include "model/input_format.h"
#include "model/system.h"

Learner::Learner(std::ostream& messages) : system_(new System), messages_(&messages) {
  // The bar stays off unless showProgressbar asks for it, since drawProgressbar returns early when
  // drawsProgressbar is false.
  system_->drawsProgressbar = false;
}

Learner::Learner(const LearnerParameters& parameters, std::ostream& messages) : Learner(messages) {
  System& system = *system_;
  system.resultFileMode = 0;  // no result file
  system.stimuliChunksSizeMax = parameters.memory;
  system.focusSizeMax = parameters.focus;
  const int count = static_cast<int>(parameters.targets.size());
  // The item array is sized from the target count before any name is written into it; zero targets
  // leave it empty.
  system.specialItems.buildSpecialItems(count);
  for (int i = 0; i < count; ++i) system.specialItems.itemArray[i].name = parameters.targets[i];
}

Learner::~Learner() = default;

void Learner::showProgressbar(bool shown) { system_->drawsProgressbar = shown; }

void Learner::loadParameterFile(const std::string& path) {
  MessageRedirect redirect(*messages_);
  system_->loadParametersFromFile(path);
}

void Learner::loadCorpusFile(const std::string& path) {
  MessageRedirect redirect(*messages_);
  system_->loadInputFromString(system_->readInputFromFile(path));
}

void Learner::writeFixedReports(const std::string& resultFile, const std::string& curvesFile) {
  MessageRedirect redirect(*messages_);
  // Only mode 2 writes a final result here; with mode 1, beginStep already writes a block at every
  // step.
  if (system_->resultFileMode == 2) system_->writeResultToFile(resultFile, 1);
  system_->writeTimeCourseToFile(curvesFile);
}

void Learner::loadSyllables(const std::vector<std::string>& inventory,
                            const std::vector<int>& syllables,
                            const std::vector<size_t>& utteranceEnds, bool lastUtteranceOpen) {
  MessageRedirect redirect(*messages_);
  syllableIds_ =
      system_->loadInputFromSyllables(inventory, syllables, utteranceEnds, lastUtteranceOpen);
}

bool Learner::step(StepRecord* record) {
  if (exhausted_) return false;
  MessageRedirect redirect(*messages_);
  System& system = *system_;
  // Step numbers go on from the fixed program's count: the result file of
  // mode 1 is emptied by step 1.
  system.wholeFocusWanted = record != nullptr;
  // Step numbers start at 1. A false return means fillFocus found the input exhausted and nothing
  // was consumed; exhausted_ keeps every later call from touching the engine.
  if (!system.beginStep(4, steps_ + 1)) {
    exhausted_ = true;
    return false;
  }
  ++steps_;
  // Read between beginStep and endStep, so the focus still holds the element that endStep then
  // moves into the memory.
  if (record != nullptr) {
    const IntList& focus = system.focus;
    record->number = steps_;
    // Items run newest at first to oldest at last - 1, so stored [c, b, a] with a oldest becomes
    // [a, b, c] after the reverse.
    record->focus.assign(focus.items.get() + focus.first, focus.items.get() + focus.last);
    std::reverse(record->focus.begin(), record->focus.end());
    record->consumed = focus.oldest();
    record->gain = system.lastGain;
    record->created = system.lastCreated;
    record->revived = system.lastRevived;
  }
  system.endStep();
  if (record != nullptr) {
    const IntList& input = system.inputStream;
    // endStep has removed the consumed syllables, so an empty input or a 0 at its oldest end means
    // no syllable of the same utterance follows.
    record->utteranceEnd = input.getSize() == 0 || input.oldest() == 0;
  }
  return true;
}

void Learner::run() {
  while (step(nullptr)) {
  }
}

int Learner::consumedSyllables() const { return system_->processedSyllables; }

std::vector<int> Learner::leftover() const {
  // Before exhaustion this is empty; afterwards the focus is the one fillFocus laid out when it
  // reported the end.
  if (!exhausted_) return {};
  const IntList& focus = system_->focus;
  std::vector<int> ids(focus.items.get() + focus.first, focus.items.get() + focus.last);
  std::reverse(ids.begin(), ids.end());
  return ids;
}

std::vector<LexiconEntry> Learner::lexicon() const {
  const System& system = *system_;
  const Chunks& chunks = system.chunks;
  std::vector<LexiconEntry> entries;
  // Id 0 is never a chunk; deleted ids stay in the table and are skipped.
  for (int id = 1; id < chunks.lastChunk; ++id) {
    const Chunk& chunk = chunks.chunks[id];
    if (chunk.isDeleted) continue;
    entries.push_back({id, wordOfName(chunks.text(id)), system.currentCodelength(id),
                       chunk.frequency, static_cast<int>(chunks.definition(id).size())});
  }
  // Stable on ids, which come in increasing order.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const LexiconEntry& a, const LexiconEntry& b) { return a.codelength < b.codelength; });
  return entries;
}

std::vector<TargetCurve> Learner::curves() const {
  const SpecialItems& items = system_->specialItems;
  std::vector<TargetCurve> curves(items.itemCount);
  for (int i = 0; i < items.itemCount; ++i) {
    const SpecialItem& item = items.itemArray[i];
    curves[i].name = item.name;
    // A target with no averaged time course keeps its name and gets no blocks.
    if (item.averagedTimeCourse) {
      curves[i].blocks.assign(item.averagedTimeCourse.get(),
                              item.averagedTimeCourse.get() + item.averagedTimeCourseSize);
    }
  }
  return curves;
}

std::vector<int> Learner::factorize(const std::vector<int>& syllables) const {
  return system_->factorizeSyllables(syllables);
}

int Learner::syllableId(const std::string& syllable) const {
  return system_->chunks.findTerminal(syllableName(syllable));
}

int Learner::liveChunkSpelling(const std::vector<int>& syllables) const {
  return system_->liveChunkSpelling(syllables);
}

std::string Learner::word(int id) const { return wordOfName(system_->chunks.text(id)); }

int Learner::syllableCount(int id) const {
  return static_cast<int>(system_->chunks.definition(id).size());
}

double Learner::codelength(int id) const { return system_->currentCodelength(id); }

// Ids start at 1, so lastChunk is one past the highest id handed out.
int Learner::chunkCount() const { return system_->chunks.lastChunk - 1; }

int Learner::terminalCount() const {
  const Chunks& chunks = system_->chunks;
  int count = 0;
  // The bool adds 1 for each terminal, deleted ones included.
  for (int id = 1; id < chunks.lastChunk; ++id) count += chunks.chunks[id].isTerminal;
  return count;
}

int Learner::liveCount() const {
  const Chunks& chunks = system_->chunks;
  int count = 0;
  for (int id = 1; id < chunks.lastChunk; ++id) count += !chunks.chunks[id].isDeleted;
  return count;
}

double Learner::memoryBits() const { return system_->memorySize(); }
