// The learning cycle: codelengths, focusing, chunk creation and the step.
//
// The public operations behave as whole recounts would: they recount, then do
// what the step does on the kept counts (see system.h), which every change
// below updates.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>

#include "containers/messages.h"
#include "containers/number_text.h"
#include "model/system.h"

int System::updateCodelengths() {
  const int total = counts_.recount(stimuliChunks);
  pairs_.rebuild(stimuliChunks);
  window_.forgetInput();
  refreshCodelengths();
  return total;
}

void System::refreshCodelengths() {
  for (int i = 1; i < chunks.lastChunk; ++i) chunks.chunks[i].codelength = codelengthOf(i);
}

double System::sizeOf(const IntList& list) const {
  // Newest to oldest, the order in which a recount adds them up.
  double size = 0.0;
  for (int i = list.first; i < list.last; ++i) size += codelengthOf(list.items[i]);
  return size;
}

double System::getStimuliChunksSize() {
  updateCodelengths();
  return sizeOf(stimuliChunks);
}

double System::getFocusSize() {
  updateCodelengths();
  return sizeOf(focus);
}

bool System::focusing() {
  updateCodelengths();
  const bool exhausted = fillFocus(true);
  // The priority order of the last factorization, and valid codelengths.
  chunks.updateChunkPriority();
  updateCodelengths();
  return exhausted;
}

// Grows the focus one syllable per pass, giving at every pass the focus that
// a rebuild and factorization from scratch gives; the matcher keeps the
// factorization, and the list is laid out once, when focusing stops.
// Factorizing again after the capacity rule removes the newest element changes
// nothing, since every chunk has already replaced all its occurrences, so it
// is skipped. A focus that grows past growing_ syllables is left to the
// window, which the next step then asks first.
bool System::fillFocus(bool whole) {
  while (inputStream.getSize() > 0 && inputStream.oldest() == 0) inputStream.removeLast();
  focusPartial_ = false;
  const int available = inputStream.getSize();
  const bool askWindow = available > growing_ && windowFirst_;
  if (askWindow && fillFromWindow(whole)) return window_.stop() == FocusWindow::Stop::kEnd;
  matcher_.clear();
  for (int taken = 0;; ++taken) {
    // At the end of the stream or at a boundary the focus stays that of the
    // previous pass, which was below capacity.
    if (taken >= available || rawSyllable(taken) <= 0) {
      layOutFocus();
      windowFirst_ = false;
      return taken >= available;
    }
    if (taken == growing_ && !askWindow && fillFromWindow(whole)) {
      return window_.stop() == FocusWindow::Stop::kEnd;
    }
    matcher_.add(rawSyllable(taken));
    if (matcher_.reachesCapacity(focusSizeMax)) {
      layOutFocus();
      if (taken > 0) focus.removeFirst();
      windowFirst_ = false;
      return false;
    }
  }
}

void System::layOutFocus() {
  focus.clearToTop();
  matcher_.layOut(focus);
}

// The window's focus, laid out whole when asked or when the input is
// exhausted (what is left is then the last focus), else its oldest elements:
// the step reads only those, unless it creates a chunk of two equal elements
// (see createChunk).
bool System::fillFromWindow(bool whole) {
  windowFirst_ = window_.decide(inputStream, focusSizeMax);
  if (!windowFirst_) return false;
  const bool capacity = window_.stop() == FocusWindow::Stop::kCapacity;
  int limit = INT_MAX;
  if (!whole && window_.stop() != FocusWindow::Stop::kEnd) {
    // Removing the newest element leaves the two oldest as they are when at
    // least three are there.
    limit = capacity && window_.elementCount() <= 3 ? INT_MAX : 2;
  }
  layOutWindow(limit);
  windowFirst_ = window_.syllablesTaken() > growing_ / 2;
  return true;
}

void System::layOutWindow(int limit) {
  focus.clearToTop();
  window_.layOut(focus, limit);
  focusPartial_ = limit != INT_MAX;
  if (!focusPartial_ && window_.stop() == FocusWindow::Stop::kCapacity &&
      window_.syllablesTaken() > 1) {
    focus.removeFirst();
  }
}

// The result closes up towards the oldest end, as replacing in place does.
void System::factorizeFocus() {
  updateCodelengths();
  chunks.updateChunkPriority();  // the order of the factorization, for callers
  std::vector<int> ids;          // oldest first
  for (int i = focus.last - 1; i >= focus.first; --i) ids.push_back(focus.items[i]);
  const std::vector<int> elements = factorizeSyllables(ids);
  const int oldFirst = focus.first;
  focus.first = focus.last - static_cast<int>(elements.size());
  for (int k = 0; k < static_cast<int>(elements.size()); ++k) {
    focus.items[focus.last - 1 - k] = elements[k];
  }
  std::fill(focus.items.get() + oldFirst, focus.items.get() + focus.first, -1);
  updateCodelengths();
}

double System::optimize() {
  if (focus.getSize() >= 2) updateCodelengths();
  return createChunk();
}

double System::createChunk() {
  if (focus.getSize() < 2) return -1.0;
  const int a = focus.items[focus.last - 1];
  const int b = focus.items[focus.last - 2];
  const double gain = gainOf(a, b);
  if (gain > 0) {
    // Replacing pairs of equal elements from the newest end pairs the oldest
    // element only if the run of them at the oldest end is even: a partial
    // focus stands for the run by two or three of them.
    if (focusPartial_ && a == b) {
      bool all = false;
      int run = window_.leadingRun(a, &all);
      if (all && window_.stop() == FocusWindow::Stop::kCapacity) --run;  // the newest is removed
      focus.clearToTop();
      for (int k = 0; k < 2 + run % 2; ++k) focus.addFirst(a);
    }
    const int existing = chunks.findChunk(a, b);
    const bool revived = existing > 0 && chunks.chunks[existing].isDeleted;
    const int c = chunks.addChunk(a, b);
    if (c > 0) {
      if (c != existing || revived) {
        counts_.becameLive(c);
        lastCreated = c;
        lastRevived = revived;
      }
      const int before = stimuliChunks.getSize();
      stimuliChunks.replaceCoocc(a, b, c);
      // Each replacement takes one a and one b and puts one c.
      const int replaced = before - stimuliChunks.getSize();
      counts_.memoryChanged(a, -replaced);
      counts_.memoryChanged(b, -replaced);
      counts_.memoryChanged(c, replaced);
      if (replaced > 0) pairs_.rebuild(stimuliChunks);
      focus.replaceCoocc(a, b, c);
      // The new chunk may straddle what were cuts.
      window_.invalidate();
    }
  }
  return gain;
}

double System::gainForChunk(int a, int b) {
  updateCodelengths();
  return gainOf(a, b);
}

double System::gainOf(int a, int b) {
  const double N = counts_.total() + 2;
  const double A = chunks.chunks[a].frequency + 1;
  const double B = chunks.chunks[b].frequency + 1;
  const double AB = pairs_.count(stimuliChunks, a, b) + chunks.countCoocc(a, b) + 1;
  const double A2 = A - AB;
  const double B2 = B - AB;
  const double R = N - A - B + AB;
  const double N2 = N + 1 + 2 - AB;
  const double P1 = AB * (std::log2(N2 / (AB + 1)) - std::log2(N / A) - std::log2(N / B));
  const double P2 = A2 * (std::log2(N2 / (A2 + 1)) - std::log2(N / A));
  const double P3 = B2 * (std::log2(N2 / (B2 + 1)) - std::log2(N / B));
  const double P4 = std::log2(N2 / (AB + 1)) + std::log2(N2 / (A2 + 1)) + std::log2(N2 / (B2 + 1));
  const double P5 = R * std::log2(N2 / N);
  if (N <= 0 || A <= 0 || B <= 0 || A2 < 0 || B2 < 0 || R < 0 || N2 <= 0) {
    // Where one chunk dominates, every step writes this: written at once,
    // its numbers formatted as the stream would, at a fraction of the cost.
    static const std::string labels[] = {
        "(N=", "  A=", "  B=", "  AB=", ")\n(P1=", "  P2=", "  P3=", "  P4=", "   P5="};
    const double values[] = {N, A, B, AB, P1, P2, P3, P4, P5};
    std::string& text = diagnostic_;
    text.assign("ERREUR : calcul du gain incorrect.\n");
    for (int k = 0; k < 9; ++k) {
      text += labels[k];
      appendNumber(text, values[k]);
    }
    text += ")\n";
    engineMessages() << text;
  }
  return -(P1 + P2 + P3 + P4 + P5);
}

bool System::processOneStep(int displayMode, int stepNumber) {
  if (!beginStep(displayMode, stepNumber)) return true;
  endStep();
  return false;
}

bool System::beginStep(int displayMode, int stepNumber) {
  const bool shown = displayMode == 3 || (displayMode == 4 && resultFileMode == 1);
  if (fillFocus(shown || wholeFocusWanted)) return false;
  // The capacity rule can leave the focus empty; the step then works on the
  // oldest syllable alone so that the run always advances.
  if (focus.getSize() == 0) focus.addFirst(inputStream.oldest());
  lastCreated = 0;
  lastRevived = false;
  lastGain = createChunk();
  updateSpecialItemsForNSteps();
  if (displayMode == 3) {
    refreshCodelengths();
    chunks.updateChunkPriority();
    refreshCodelengths();
    engineMessages() << toString3(stepNumber, lastGain) << '\n';
    char key;
    std::cin >> key;
  }
  updateProgressbar();
  if (displayMode == 4 && resultFileMode == 1) writeResultToFile("result03.tmp", stepNumber);
  return true;
}

void System::endStep() {
  loadFocusToStimuliChunks();
  trimStimuli();
  deleteUnused();
}

void System::loadFocusToStimuliChunks() {
  if (focus.getSize() == 0) return;
  const int consumed = focus.removeLast();
  stimuliChunks.addFirst(consumed);
  counts_.memoryChanged(consumed, 1);
  pairs_.addedNewest(consumed);
  const size_t syllables = chunks.definition(consumed).size();
  for (size_t i = 0; i < syllables; ++i) {
    if (inputStream.getSize() == 0) {
      engineMessages() << "ERREUR : impossible d'enlever la syllabe, inputStream est vide." << '\n';
    }
    inputStream.removeLast();
  }
  window_.consumed(static_cast<int>(syllables));
}

void System::removeChunksExceedingSimuliChunksSize() {
  updateCodelengths();
  trimStimuli();
  updateCodelengths();
}

void System::trimStimuli() {
  while (stimuliChunks.getSize() > 0 && memoryExceedsCapacity()) {
    const int oldest = stimuliChunks.removeLast();
    counts_.memoryChanged(oldest, -1);
    pairs_.removedOldest(oldest);
  }
}

// The memory's size is added up newest first; a large memory is first sized
// from its count of each id, which lands within a small margin of that sum
// (see reaches), and added up in full only when the capacity is that close.
bool System::memoryExceedsCapacity() const {
  const int terms = stimuliChunks.getSize();
  if (terms < 32) return sizeOf(stimuliChunks) > stimuliChunksSizeMax;
  double size = 0.0;
  const std::vector<int>& ids = counts_.memoryIds();
  for (int id : ids) size += counts_.memoryCount(id) * codelengthOf(id);
  const double margin =
      (4.0 * (terms + static_cast<double>(ids.size())) + 8.0) * (size / 9007199254740992.0);
  if (size - margin > stimuliChunksSizeMax) return true;
  if (size + margin <= stimuliChunksSizeMax) return false;
  return sizeOf(stimuliChunks) > stimuliChunksSizeMax;
}

// After a recount every live composite chunk without a use is a candidate.
void System::deleteUnusedChunks() {
  updateCodelengths();
  deleteUnused();
  updateCodelengths();
}

void System::deleteUnused() {
  for (int id : deletionCandidates_.takeUnused(chunks, counts_)) counts_.becameDeleted(id);
}

void System::updateProgressbar() {
  if (focus.getSize() == 0) return;
  const int consumed = focus.oldest();
  processedSyllables += static_cast<int>(chunks.definition(consumed).size());
  processedCharacters += static_cast<int>(chunks.text(consumed).size());
  drawProgressbar();
}

void System::drawProgressbar() {
  if (inputSize <= 0 || !drawsProgressbar) return;
  const int target = static_cast<int>(static_cast<double>(processedSyllables) /
                                      static_cast<double>(inputSize) * 80.0);
  for (int position = progressbarPosition; position < target; ++position) {
    engineMessages() << '_' << std::flush;
  }
  progressbarPosition = target;
}

// Chunks spell syllables only, so any other id stands between runs of
// syllables that are factorized apart, and stays a piece of its own.
std::vector<int> System::factorizeSyllables(const std::vector<int>& syllables) const {
  std::vector<int> pieces;
  auto flush = [&] {
    const std::vector<int> run = runMatcher_.elements();
    pieces.insert(pieces.end(), run.begin(), run.end());
    runMatcher_.clear();
  };
  runMatcher_.clear();
  for (int id : syllables) {
    if (id >= 1 && id < chunks.lastChunk && chunks.chunks[id].isTerminal) {
      runMatcher_.add(id);
    } else {
      flush();
      pieces.push_back(id);
    }
  }
  flush();
  return pieces;
}
