// Fuzzes the corpus readers: the first byte picks the format (corpus, gold,
// tagged, wordseg-prepared), the rest is the text. Bad text must be refused with an InputError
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

// A token of the text that spells a marker, in any case: a word whose
// syllables, joined, spell one cannot go through wordseg's gold text.
bool holdsAMarker(const std::string& text) {
  bool found = false;
  forEachLine(text, [&](const std::string& line, int) {
    forEachToken(line, [&](std::string token) {
      for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      found |= token == ";esyll" || token == ";eword";
    });
  });
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Format formats[] = {Format::kCorpus, Format::kGold, Format::kTagged, Format::kPrepared};
  const Format format = formats[data[0] % 4];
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
  const Corpus prepared = parseCorpus(toPreparedText(corpus), Format::kPrepared, "again");
  fuzz::check(prepared.inventory == corpus.inventory && prepared.syllables == corpus.syllables &&
                  prepared.utteranceEnds == corpus.utteranceEnds,
              "the prepared text reads back otherwise");
  if (corpus.hasWords()) {
    fuzz::check(fuzz::sameReading(parseCorpus(toGoldText(corpus), Format::kGold, "again"), corpus),
                "the gold text reads back otherwise");
    // wordseg's gold text, cut by the prepared text's syllables.
    const std::string words = toWordsegGoldText(corpus);
    if (holdsAMarker(words)) return 0;
    ReadOptions beside;
    beside.syllables = &prepared;
    beside.syllablesName = "prepared";
    fuzz::check(
        fuzz::sameReading(parseCorpus(words, Format::kWordsegGold, "again", beside), corpus),
        "wordseg's gold text reads back otherwise");
  }
  return 0;
}
