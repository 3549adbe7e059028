/*
 * Builds artificial languages and their test items from repeatable random draws. makeLanguage
 * takes the given words or draws random ones from the consonant-vowel inventory, checks them with
 * checkWords, draws the token stream with drawTokens and cuts it into utterances every
 * boundaryEvery tokens. languageCorpus turns that stream into a Corpus of syllable ids with word
 * and utterance ends. languageTestItems lists the words, the part-words at junctions inside
 * utterances, and non-words that nonWords finds in no within-utterance run. Each drawing step gets
 * its own generator from randomFor, keyed by the seed and a Stream value.
 */
#include "research/language.h"

#include <algorithm>
#include <set>
#include <unordered_set>

// Each call advances the state by a fixed odd constant and scrambles the new state with xor-shifts
// and multiplications, so every output depends only on the seed and the number of earlier calls.
uint64_t Random::next() {
  uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint64_t Random::below(uint64_t n) {
  // Values under 2^64 mod n would favour the low residues: draw again.
  const uint64_t threshold = (0 - n) % n;
  for (;;) {
    const uint64_t r = next();
    if (r >= threshold) return r % n;
  }
}

namespace {

// Separate sequences for words, stream and non-words, from one seed.
enum Stream : uint64_t { kWordStream = 1, kTokenStream = 2, kItemStream = 3 };

Random randomFor(uint64_t seed, Stream stream) {
  // The seed is xored with the stream number times a constant and passed through one generator
  // step, so the three streams start from different states while depending only on the seed.
  Random mixer(seed ^ (stream * 0xd1b54a32d192ed03ULL));
  return Random(mixer.next());
}

std::string joined(const Word& word) {
  std::string text;
  for (const std::string& syllable : word) {
    if (!text.empty()) text += '/';
    text += syllable;
  }
  return text;
}

void checkWords(const std::vector<Word>& words) {
  if (words.empty()) throw LanguageError("the language has no words");
  // Each word is compared with the first for length, so a mismatch names the first word and the
  // offending one; seen catches exact repeats.
  std::set<Word> seen;
  for (const Word& word : words) {
    if (word.size() != words[0].size()) {
      throw LanguageError("words of different lengths (\"" + joined(words[0]) + "\" and \"" +
                          joined(word) + "\") are not supported");
    }
    if (!seen.insert(word).second) throw LanguageError("word \"" + joined(word) + "\" given twice");
  }
}

// How many distinct words of k syllables the inventory spells, capped at cap.
long wordsPossible(long syllables, int k, long cap) {
  // The multiplication stops once count reaches cap, so count never grows past cap times
  // syllables. Example: 3 syllables, k = 2, cap 10 give 1, 3, 9, and 9 < 10 means too few distinct
  // words.
  long count = 1;
  for (int i = 0; i < k && count < cap; ++i) count *= syllables;
  return std::min(count, cap);
}

std::vector<Word> randomWords(const LanguageOptions& options) {
  const int n = options.randomWords, k = options.syllablesPerWord;
  if (n < 1) throw LanguageError("--random-words must be at least 1");
  if (k < 1) throw LanguageError("--syllables-per-word must be at least 1");
  const std::vector<std::string>& inventory = syllableInventory();
  const long size = static_cast<long>(inventory.size());
  Random random = randomFor(options.seed, kWordStream);
  std::vector<Word> words;
  if (!options.reuseSyllables) {
    // Without reuse each word gets its own syllables, so n times k may not exceed the inventory; 4
    // words of 3 syllables use 12 of them.
    if (static_cast<long>(n) * k > size) {
      throw LanguageError(std::to_string(n) + " words of " + std::to_string(k) +
                          " syllables need " + std::to_string(static_cast<long>(n) * k) +
                          " syllables; the inventory has " + std::to_string(size) +
                          " (see --reuse-syllables)");
    }
    std::vector<std::string> shuffled = inventory;
    // A Fisher–Yates shuffle driven by below, so the order depends only on the seed. Word w then
    // takes the slice [w*k, (w+1)*k), and no two words share a syllable.
    for (size_t i = shuffled.size() - 1; i > 0; --i) {
      std::swap(shuffled[i], shuffled[random.below(i + 1)]);
    }
    for (int w = 0; w < n; ++w) {
      words.emplace_back(shuffled.begin() + w * k, shuffled.begin() + (w + 1) * k);
    }
    return words;
  }
  // Capping the count at n keeps it from overflowing for long words while still telling whether n
  // distinct words exist, which also lets the rejection loop below end.
  if (wordsPossible(size, k, n) < n) {
    throw LanguageError("the inventory spells only " + std::to_string(wordsPossible(size, k, n)) +
                        " distinct words of " + std::to_string(k) + " syllables");
  }
  std::set<Word> seen;
  // Syllables are drawn with replacement; a word equal to an earlier one is dropped and drawn
  // again, so the words keep the order in which they were first drawn.
  while (static_cast<int>(words.size()) < n) {
    Word word;
    for (int i = 0; i < k; ++i) word.push_back(inventory[random.below(size)]);
    if (seen.insert(word).second) words.push_back(word);
  }
  return words;
}

std::vector<int> drawTokens(const LanguageOptions& options, int wordCount) {
  if (options.tokens < 1) throw LanguageError("--tokens must be at least 1");
  // A stream this long could not be held, let alone learnt.
  if (options.tokens > kMaxTokens) {
    throw LanguageError("--tokens " + std::to_string(options.tokens) + ": at most " +
                        std::to_string(kMaxTokens) + " tokens");
  }
  // With one word and no repeats, no word could follow the first token.
  if (wordCount == 1 && options.tokens > 1 && !options.allowRepeats) {
    throw LanguageError("with one word, " + std::to_string(options.tokens) +
                        " tokens need --allow-repeats");
  }
  Random random = randomFor(options.seed, kTokenStream);
  std::vector<int> tokens;
  tokens.reserve(options.tokens);
  for (long t = 0; t < options.tokens; ++t) {
    int word;
    // The first token has no predecessor, so it is drawn among all words.
    if (options.allowRepeats || tokens.empty()) {
      word = static_cast<int>(random.below(wordCount));
    } else {
      // Draw among the others: skip over the previous word.
      word = static_cast<int>(random.below(wordCount - 1));
      // Example: 4 words and previous word 2: below(3) gives 0, 1 or 2, and 2 becomes 3, so the
      // draw is uniform over 0, 1 and 3.
      if (word >= tokens.back()) ++word;
    }
    tokens.push_back(word);
  }
  return tokens;
}

// The syllables of one utterance, in order.
std::vector<std::string> utteranceSyllables(const Language& language, size_t u) {
  // Utterance u runs from the previous utterance's end, or from 0, up to its own end, in token
  // indices.
  const size_t start = u == 0 ? 0 : language.utteranceEnds[u - 1];
  std::vector<std::string> syllables;
  for (size_t t = start; t < language.utteranceEnds[u]; ++t) {
    const Word& word = language.words[language.tokens[t]];
    syllables.insert(syllables.end(), word.begin(), word.end());
  }
  return syllables;
}

// Every run of k syllables inside an utterance, in gold form.
std::unordered_set<std::string> runsOfLength(const Language& language, size_t k) {
  std::unordered_set<std::string> runs;
  for (size_t u = 0; u < language.utteranceEnds.size(); ++u) {
    const std::vector<std::string> syllables = utteranceSyllables(language, u);
    // Runs are taken within one utterance's syllables, so they cross word junctions but never an
    // utterance boundary.
    for (size_t i = 0; i + k <= syllables.size(); ++i) {
      runs.insert(joined(Word(syllables.begin() + i, syllables.begin() + i + k)));
    }
  }
  return runs;
}

// Enumerating every candidate is cheaper than guessing below this many.
constexpr long kEnumerationLimit = 200000;

// Ordered choices of k distinct items out of n, capped at cap.
long arrangements(long n, size_t k, long cap) {
  long count = 1;
  // The product n(n-1)... stops growing once it reaches cap, and a negative factor is clamped to 0
  // when k exceeds n. Example: 6 syllables and k = 3 give 120.
  for (size_t i = 0; i < k && count < cap; ++i) count *= std::max(0L, n - static_cast<long>(i));
  return std::min(count, cap);
}

// Backtracking over unused syllables: used marks those already in prefix and is unmarked on
// return, so out receives every ordering of k distinct syllables, in order of syllable index.
void enumerate(const std::vector<std::string>& syllables, size_t k, Word* prefix,
               std::vector<bool>* used, std::vector<Word>* out) {
  if (prefix->size() == k) {
    out->push_back(*prefix);
    return;
  }
  for (size_t s = 0; s < syllables.size(); ++s) {
    if ((*used)[s]) continue;
    (*used)[s] = true;
    prefix->push_back(syllables[s]);
    enumerate(syllables, k, prefix, used, out);
    prefix->pop_back();
    (*used)[s] = false;
  }
}

std::vector<std::string> nonWords(const Language& language, const std::set<std::string>& excluded,
                                  uint64_t seed) {
  const size_t k = language.words[0].size(), wanted = language.words.size();
  std::vector<std::string> syllables;  // the language's, in order of first use
  std::set<std::string> seen;
  for (const Word& word : language.words) {
    for (const std::string& syllable : word) {
      if (seen.insert(syllable).second) syllables.push_back(syllable);
    }
  }
  // An item is a candidate only if no within-utterance run of k syllables spells it and it is not
  // in excluded, which holds the words and part-words.
  const std::unordered_set<std::string> heard = runsOfLength(language, k);
  auto allowed = [&](const std::string& item) {
    return !heard.count(item) && !excluded.count(item);
  };
  Random random = randomFor(seed, kItemStream);
  std::vector<std::string> chosen;
  // Capping one past the limit is enough to tell the two branches apart without overflow.
  const long possible = arrangements(static_cast<long>(syllables.size()), k, kEnumerationLimit + 1);
  if (possible <= kEnumerationLimit) {
    std::vector<Word> all;
    Word prefix;
    std::vector<bool> used(syllables.size(), false);
    enumerate(syllables, k, &prefix, &used, &all);
    std::vector<std::string> candidates;
    for (const Word& word : all) {
      if (allowed(joined(word))) candidates.push_back(joined(word));
    }
    // Only here, with every ordering in hand, can a shortage be proved; the guessing branch below
    // gives up after a million attempts instead.
    if (candidates.size() < wanted) {
      throw LanguageError("only " + std::to_string(candidates.size()) + " non-words exist for " +
                          std::to_string(wanted) + " words: no other order of " +
                          std::to_string(k) + " distinct syllables is absent from the stream");
    }
    // A partial shuffle: the first wanted places are a uniform draw.
    for (size_t i = 0; i < wanted; ++i) {
      std::swap(candidates[i], candidates[i + random.below(candidates.size() - i)]);
      chosen.push_back(candidates[i]);
    }
    return chosen;
  }
  // So many orders that the stream holds few of them: guess until enough.
  std::set<std::string> taken;
  // attempt counts every draw, kept or not; taken stops a non-word from being chosen twice.
  for (long attempt = 0; chosen.size() < wanted; ++attempt) {
    if (attempt >= 1000000) throw LanguageError("could not find enough non-words");
    Word word;
    std::vector<bool> used(syllables.size(), false);
    // Syllables are drawn until k distinct ones are found, giving an ordering of distinct
    // syllables, as in the enumerated branch.
    while (word.size() < k) {
      const size_t s = random.below(syllables.size());
      if (used[s]) continue;
      used[s] = true;
      word.push_back(syllables[s]);
    }
    const std::string item = joined(word);
    if (allowed(item) && taken.insert(item).second) chosen.push_back(item);
  }
  return chosen;
}

}  // namespace

// Example: "tu/pi,go/la" gives {tu, pi} and {go, la}. A failed find is clamped to the length, so
// the last word and syllable end at the text's end; a trailing comma or slash leaves an empty
// piece and throws.
std::vector<Word> parseWords(const std::string& list) {
  std::vector<Word> words;
  size_t start = 0;
  for (;;) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string text = list.substr(start, comma - start);
    if (text.empty()) throw LanguageError("empty word in \"" + list + "\"");
    Word word;
    size_t from = 0;
    for (;;) {
      const size_t slash = std::min(text.find('/', from), text.size());
      const std::string syllable = text.substr(from, slash - from);
      if (syllable.empty()) throw LanguageError("empty syllable in word \"" + text + "\"");
      if (std::any_of(syllable.begin(), syllable.end(), isBlank)) {
        throw LanguageError("blank in word \"" + text + "\"");
      }
      word.push_back(syllable);
      if (slash == text.size()) break;
      from = slash + 1;
    }
    words.push_back(word);
    if (comma == list.size()) break;
    start = comma + 1;
  }
  return words;
}

const std::vector<std::string>& syllableInventory() {
  // Built once, on the first call: 17 consonants times 5 vowels, consonant by consonant, give 85
  // two-letter syllables in a fixed order, which the random draws index.
  static const std::vector<std::string> inventory = [] {
    std::vector<std::string> syllables;
    for (char consonant : std::string("bdfghjklmnprstvwz")) {
      for (char vowel : std::string("aeiou")) syllables.push_back({consonant, vowel});
    }
    return syllables;
  }();
  return inventory;
}

Language makeLanguage(const LanguageOptions& options) {
  Language language;
  // checkWords runs on either source, so given words face the same rules as drawn ones.
  language.words = options.words.empty() ? randomWords(options) : options.words;
  checkWords(language.words);
  if (options.boundaryEvery < 0) throw LanguageError("--boundary-every must not be negative");
  language.tokens = drawTokens(options, static_cast<int>(language.words.size()));
  // With boundaryEvery 0 the interval is the whole stream, so the loop adds nothing and there is
  // one utterance. Example: 10 tokens every 4 give ends 4, 8, 10; the last utterance may be
  // shorter.
  const size_t every = options.boundaryEvery > 0 ? static_cast<size_t>(options.boundaryEvery)
                                                 : language.tokens.size();
  for (size_t end = every; end < language.tokens.size(); end += every) {
    language.utteranceEnds.push_back(end);
  }
  language.utteranceEnds.push_back(language.tokens.size());
  return language;
}

Corpus languageCorpus(const Language& language) {
  Corpus corpus;
  std::vector<std::string> text;  // syllables in stream order, to index below
  size_t token = 0;
  for (size_t u = 0; u < language.utteranceEnds.size(); ++u) {
    for (; token < language.utteranceEnds[u]; ++token) {
      for (const std::string& syllable : language.words[language.tokens[token]]) {
        // Syllable ids are positions in inventory, given in order of first appearance in the
        // stream.
        auto found = std::find(corpus.inventory.begin(), corpus.inventory.end(), syllable);
        if (found == corpus.inventory.end()) {
          found = corpus.inventory.insert(corpus.inventory.end(), syllable);
        }
        corpus.syllables.push_back(static_cast<int>(found - corpus.inventory.begin()));
      }
      // Each token is one word, so a word end follows each token's syllables; an utterance end
      // follows each utterance's last token, and utterances are numbered from 1 as their lines.
      corpus.wordEnds.push_back(corpus.syllables.size());
    }
    corpus.utteranceEnds.push_back(corpus.syllables.size());
    corpus.utteranceLines.push_back(static_cast<int>(u) + 1);
  }
  return corpus;
}

std::vector<TestItem> languageTestItems(const Language& language, uint64_t seed) {
  std::vector<TestItem> items;
  std::set<std::string> listed;
  for (const Word& word : language.words) {
    items.push_back({joined(word), "word"});
    listed.insert(joined(word));
  }
  const size_t k = language.words[0].size();
  size_t start = 0;
  for (size_t end : language.utteranceEnds) {
    // Only junctions between tokens of one utterance give part-words; start moves to each
    // utterance end.
    for (size_t t = start; t + 1 < end; ++t) {
      const Word& left = language.words[language.tokens[t]];
      const Word& right = language.words[language.tokens[t + 1]];
      for (size_t i = k - 1; i >= 1; --i) {  // the earliest start first
        // Example: k = 3, tu/pi/ro followed by go/la/bu: i = 2 gives pi/ro/go, then i = 1 gives
        // ro/go/la.
        Word part(left.end() - i, left.end());
        part.insert(part.end(), right.begin(), right.begin() + (k - i));
        if (listed.insert(joined(part)).second) items.push_back({joined(part), "part-word"});
      }
    }
    start = end;
  }
  // The non-words avoid every listed word and part-word as well as every within-utterance run.
  for (const std::string& item : nonWords(language, listed, seed)) {
    items.push_back({item, "non-word"});
  }
  return items;
}

std::string testItemsText(const std::vector<TestItem>& items) {
  // The same layout parseTestItems reads, header first.
  std::string text = "item\tclass\n";
  for (const TestItem& item : items) text += item.item + "\t" + item.label + "\n";
  return text;
}
