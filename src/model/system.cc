/*
 * Loads the parameters and the input into the learner. Text input and syllable input both go
 * through startInput, then inputSyllable and inputBoundary, then finishInput. finishInput must run
 * last: it fixes inputSize, sizes the target items' blocks from that size and recounts the
 * codelengths. Each syllable becomes a canonical chunk, and its id goes to the newest end of the
 * input stream, with 0 marking an utterance boundary.
 */
#include "model/system.h"

#include <fstream>
#include <iostream>

#include "containers/messages.h"
#include "model/input_format.h"
#include "model/parameters.h"
#include "model/text_file.h"

System::System()
    : focusSizeMax(kDefaultFocus),
      stimuliChunksSizeMax(kDefaultMemory),
      resultFileMode(kDefaultResultFileMode),
      stimuliChunks(10),
      focus(10),
      inputStream(10),
      counts_(chunks, listingOrder_, deletionCandidates_),
      matcher_(chunks, counts_),
      runMatcher_(chunks, counts_),
      window_(chunks, counts_) {}

void System::loadParametersFromFile(std::string fileName) {
  const ParameterFile read = readParameterFile(fileName);
  for (const std::string& message : read.messages) engineMessages() << message << '\n';
  // The messages are passed on even when the file did not open. An unopened file keeps the current
  // capacities and mode.
  if (!read.opened) return;
  resultFileMode = read.resultFileMode;
  stimuliChunksSizeMax = read.parameters.memory;
  focusSizeMax = read.parameters.focus;
  // The targets are rebuilt only when they were read, so a bad target count keeps the previous
  // items.
  if (!read.targetsRead) return;
  const int count = static_cast<int>(read.parameters.targets.size());
  specialItems.buildSpecialItems(count);
  for (int i = 0; i < count; ++i) specialItems.itemArray[i].name = read.parameters.targets[i];
}

std::string System::readInputFromFile(std::string fileName) const {
  std::string text;
  std::ifstream file;
  // A folder is never opened, so it gets the same error and empty text as a missing file.
  if (!isFolder(fileName)) file.open(fileName);
  if (!file.is_open()) {
    engineMessages() << "ERREUR : impossible d'ouvrir le fichier en lecture" << '\n';
    return text;
  }
  LineReader reader(file);
  while (!reader.atEnd()) text += reader.next();
  return text;
}

void System::loadInputFromString(std::string text) {
  startInput();
  scanInput(
      text, false, [this](const std::string& syllable, int) { inputSyllable(syllable); },
      [this] { inputBoundary(); });
  finishInput();
}

std::vector<int> System::loadInputFromSyllables(const std::vector<std::string>& inventory,
                                                const std::vector<int>& syllables,
                                                const std::vector<size_t>& utteranceEnds,
                                                bool lastUtteranceOpen) {
  // An entry stays -1 when it is never heard or refused at its first occurrence, and its later
  // occurrences then add nothing. Each entry of syllables must index inventory.
  std::vector<int> ids(inventory.size(), -1);
  std::vector<char> seen(inventory.size(), 0);
  startInput();
  size_t start = 0;
  for (size_t end : utteranceEnds) {
    for (size_t i = start; i < end; ++i) {
      const int syllable = syllables[i];
      // Terminal ids follow the order of first occurrence, as in a text.
      if (!seen[syllable]) {
        seen[syllable] = 1;
        ids[syllable] = inputSyllable(inventory[syllable]);
      } else if (ids[syllable] >= 0) {
        inputStream.addFirst(ids[syllable]);
        inputAfterBoundary_ = false;
      }
    }
    // For example, ends {2, 5} over five syllables with the last one open put a boundary after the
    // first utterance only.
    if (!(lastUtteranceOpen && end == syllables.size())) inputBoundary();
    start = end;
  }
  finishInput();
  return ids;
}

void System::startInput() {
  processedSyllables = 0;
  processedCharacters = 0;
  progressbarPosition = 0;
  inputAfterBoundary_ = true;
}

// A syllable that the full table refuses adds nothing, not even the end of
// the utterance it would have closed.
int System::inputSyllable(const std::string& syllable) {
  const int id = chunks.addCanonical(syllableName(syllable));
  if (id >= 0) {
    inputStream.addFirst(id);
    inputAfterBoundary_ = false;
  }
  return id;
}

void System::inputBoundary() {
  // A boundary at the start or right after another is skipped, so empty utterances add nothing.
  if (inputAfterBoundary_) return;
  inputStream.addFirst(0);
  inputAfterBoundary_ = true;
}

void System::finishInput() {
  inputSize = inputStream.getSize();
  specialItems.buildAllSpecialItems(inputSize);
  updateCodelengths();  // starts the kept counts
}
