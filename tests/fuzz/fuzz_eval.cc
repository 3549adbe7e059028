// Fuzzes the evaluator: two segmentations in the gold format, the text and
// the gold separated by the first NUL byte. Each must be refused with an
// InputError or scored: every defined ratio lies in [0, 1], F between
// precision and recall, the adjusted Rand index in [-1, 1] (1 for a text
// scored against itself), and the gold words' outcomes add up to its tokens.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_research.h"
#include "research/evaluation/scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* nul = static_cast<const char*>(std::memchr(bytes, '\0', size));
  if (nul == nullptr) return 0;
  const std::string textBytes(bytes, nul), goldBytes(nul + 1, bytes + size);
  Corpus text, gold;
  std::vector<Score> scores;
  try {
    text = parseCorpus(textBytes, Format::kGold, "text");
    gold = parseCorpus(goldBytes, Format::kGold, "gold");
    scores = evaluate(text, gold, "text", "gold");
  } catch (const InputError&) {
    return 0;
  }
  fuzz::checkCorpus(text);
  fuzz::checkCorpus(gold);
  fuzz::check(scores.size() == 13, "thirteen scores");
  const Score& rand = scores[12];
  fuzz::check(!rand.defined || (rand.value >= -1 && rand.value <= 1), "an index beyond [-1, 1]");
  const Score self = evaluate(gold, gold, "gold", "gold")[12];
  fuzz::check(!self.defined || self.value == 1, "a segmentation disagrees with itself");
  for (size_t family = 0; family < 4; ++family) {
    const Score* s = &scores[3 * family];
    for (int k = 0; k < 3; ++k) {
      fuzz::check(!s[k].defined || (s[k].value >= 0 && s[k].value <= 1), "a score beyond [0, 1]");
    }
    if (s[0].defined && s[1].defined && s[2].defined) {
      const double low = std::min(s[0].value, s[1].value), high = std::max(s[0].value, s[1].value);
      fuzz::check(s[2].value >= low - 1e-12 && s[2].value <= high + 1e-12,
                  "F outside precision and recall");
    }
  }
  long tokens = 0;
  for (const WordOutcome& word : wordOutcomes(text, gold)) {
    tokens += word.correct + word.over + word.under + word.mis;
  }
  fuzz::check(tokens == static_cast<long>(gold.wordEnds.size()), "outcomes miss gold tokens");
  return 0;
}
