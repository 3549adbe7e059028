// Fuzzes the corpus readers: the first byte picks the format (corpus, gold,
// tagged), the rest is the text. Bad text must be refused with an InputError
// and nothing else; a text read must keep the corpus's invariants and read
// back the same from what the writers make of it.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_research.h"
#include "model/input_format.h"

namespace {

// A syllable that spells a marker of the tagged format (phones ";" and
// "esyll" joined) cannot be written back to a format that refuses markers.
bool spellsAMarker(const Corpus& corpus) {
  for (std::string syllable : corpus.inventory) {
    for (char& c : syllable) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (syllable.find(";esyll") != std::string::npos ||
        syllable.find(";eword") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Format formats[] = {Format::kCorpus, Format::kGold, Format::kTagged};
  const Format format = formats[data[0] % 3];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ReadOptions options;
  options.requireSyllables = (data[0] & 0x80) != 0;
  Corpus corpus;
  try {
    corpus = parseCorpus(text, format, "fuzz", options);
  } catch (const InputError& e) {
    fuzz::check(e.file() == "fuzz" && e.line() >= 0, "an error that names no input");
    return 0;
  }
  fuzz::checkCorpus(corpus);
  fuzz::check(!options.requireSyllables || !corpus.syllables.empty(), "no syllable accepted");
  if (spellsAMarker(corpus)) return 0;
  // What the writers make of it reads back the same.
  const Corpus again = parseCorpus(toCorpusText(corpus), Format::kCorpus, "again");
  fuzz::check(again.inventory == corpus.inventory && again.syllables == corpus.syllables &&
                  again.utteranceEnds == corpus.utteranceEnds &&
                  again.lastUtteranceOpen == corpus.lastUtteranceOpen,
              "the corpus text reads back otherwise");
  if (corpus.hasWords()) {
    fuzz::check(fuzz::sameReading(parseCorpus(toGoldText(corpus), Format::kGold, "again"), corpus),
                "the gold text reads back otherwise");
  }
  return 0;
}
