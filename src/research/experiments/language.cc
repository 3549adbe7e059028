#include "research/experiments/language.h"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace {

// Separate sequences for words, stream and non-words, from one seed.
enum Stream : uint64_t { kWordStream = 1, kTokenStream = 2, kItemStream = 3 };

Random randomFor(uint64_t seed, Stream stream) {
  Random mixer(seed ^ (stream * 0xd1b54a32d192ed03ULL));
  return Random(mixer.next());
}

void checkWords(const std::vector<Word>& words) {
  if (words.empty()) throw LanguageError("the language has no words");
  std::set<Word> seen;
  for (const Word& word : words) {
    if (!seen.insert(word).second)
      throw LanguageError("word \"" + goldForm(word) + "\" given twice");
  }
}

bool oneLength(const std::vector<Word>& words) {
  return std::all_of(words.begin(), words.end(),
                     [&](const Word& word) { return word.size() == words[0].size(); });
}

void checkOneLength(const std::vector<Word>& words, const char* what) {
  if (!oneLength(words)) throw LanguageError(std::string(what) + " need words of one length");
}

// A list of numbers as the options give it: 2,2,3.
template <typename Number>
std::string listed(const std::vector<Number>& numbers) {
  std::string text;
  for (Number n : numbers) text += (text.empty() ? "" : ",") + std::to_string(n);
  return text;
}

const std::vector<std::string>& checkedInventory(const LanguageOptions& options) {
  if (options.inventory.empty()) return syllableInventory();
  std::set<std::string> seen;
  for (const std::string& syllable : options.inventory) {
    if (syllable.empty()) throw LanguageError("empty syllable in the inventory");
    if (syllable.find('/') != std::string::npos ||
        std::any_of(syllable.begin(), syllable.end(), isBlank)) {
      throw LanguageError("syllable \"" + syllable +
                          "\" of the inventory holds a \"/\" or a blank");
    }
    if (!seen.insert(syllable).second) {
      throw LanguageError("syllable \"" + syllable + "\" listed twice in the inventory");
    }
  }
  return options.inventory;
}

// How many distinct words of k syllables the inventory spells, capped at cap.
long wordsPossible(long syllables, int k, long cap) {
  long count = 1;
  for (int i = 0; i < k && count < cap; ++i) count *= syllables;
  return std::min(count, cap);
}

// The lengths of the random words, one a word.
std::vector<int> randomLengths(const LanguageOptions& options) {
  if (!options.wordLengths.empty()) {
    for (int k : options.wordLengths) {
      if (k < 1) throw LanguageError("--word-lengths must be at least 1 each");
    }
    return options.wordLengths;
  }
  if (options.randomWords < 1) throw LanguageError("--random-words must be at least 1");
  if (options.syllablesPerWord < 1) throw LanguageError("--syllables-per-word must be at least 1");
  return std::vector<int>(options.randomWords, options.syllablesPerWord);
}

std::vector<Word> randomWords(const LanguageOptions& options) {
  const std::vector<int> lengths = randomLengths(options);
  const std::vector<std::string>& inventory = checkedInventory(options);
  const long size = static_cast<long>(inventory.size());
  Random random = randomFor(options.seed, kWordStream);
  std::vector<Word> words;
  if (!options.reuseSyllables) {
    long needed = 0;
    for (int k : lengths) needed += k;
    if (needed > size) {
      if (!options.wordLengths.empty()) {
        throw LanguageError("words of " + listed(lengths) + " syllables need " +
                            std::to_string(needed) + " syllables; the inventory has " +
                            std::to_string(size));
      }
      throw LanguageError(std::to_string(lengths.size()) + " words of " +
                          std::to_string(lengths[0]) + " syllables need " + std::to_string(needed) +
                          " syllables; the inventory has " + std::to_string(size) +
                          " (see --reuse-syllables)");
    }
    std::vector<std::string> shuffled = inventory;
    for (size_t i = shuffled.size() - 1; i > 0; --i) {
      std::swap(shuffled[i], shuffled[random.below(i + 1)]);
    }
    auto next = shuffled.begin();
    for (int k : lengths) {
      words.emplace_back(next, next + k);
      next += k;
    }
    return words;
  }
  for (int k : lengths) {
    const long wanted = std::count(lengths.begin(), lengths.end(), k);
    if (wordsPossible(size, k, wanted) < wanted) {
      throw LanguageError("the inventory spells only " +
                          std::to_string(wordsPossible(size, k, wanted)) + " distinct words of " +
                          std::to_string(k) + " syllables");
    }
  }
  std::set<Word> seen;
  for (int k : lengths) {
    for (;;) {
      Word word;
      for (int i = 0; i < k; ++i) word.push_back(inventory[random.below(size)]);
      if (seen.insert(word).second) {
        words.push_back(word);
        break;
      }
    }
  }
  return words;
}

// Whether the counts left can still be ordered with no word twice in a row,
// the first of them not being previous (-1: none). Exactly when no word
// outnumbers the others by more than one, and previous not even by one.
bool orderable(const std::vector<long>& counts, long total, int previous) {
  for (long count : counts) {
    if (count > total - count + 1) return false;
  }
  return previous < 0 || counts[previous] <= total - counts[previous];
}

// The largest count and its word (the first of a tie), and the largest of
// the others: each word's largest other count in O(1).
struct TopTwo {
  long first = 0, second = 0;
  size_t at = 0;
  explicit TopTwo(const std::vector<long>& counts) {
    for (size_t w = 0; w < counts.size(); ++w) {
      if (counts[w] > first) {
        second = first;
        first = counts[w];
        at = w;
      } else if (counts[w] > second) {
        second = counts[w];
      }
    }
  }
  long others(size_t w) const { return w == at ? second : first; }
};

// The largest of counts that only fall one at a time: O(1) a fall, and a
// scan of the counts each time the largest value loses its last word (at most
// as often as the first largest count).
class LargestCount {
 public:
  explicit LargestCount(const std::vector<long>& counts) { rescan(counts); }
  long value() const { return value_; }
  // counts[w] has just fallen from from.
  void fell(const std::vector<long>& counts, long from) {
    if (from == value_ && --holders_ == 0) rescan(counts);
  }

 private:
  void rescan(const std::vector<long>& counts) {
    value_ = *std::max_element(counts.begin(), counts.end());
    holders_ = std::count(counts.begin(), counts.end(), value_);
  }
  long value_ = 0, holders_ = 0;
};

// The words' weights and their running sum (a Fenwick tree): a weight
// changed, or a word drawn in proportion to the weights, in O(log N).
class WeightTree {
 public:
  explicit WeightTree(const std::vector<long>& weights)
      : weights_(weights), tree_(weights.size() + 1, 0) {
    for (size_t i = 1; i <= weights.size(); ++i) {
      tree_[i] += weights[i - 1];
      const size_t parent = i + (i & (0 - i));
      if (parent <= weights.size()) tree_[parent] += tree_[i];
    }
    for (size_t step = 1; step <= weights.size(); step <<= 1) top_ = step;
  }

  long weight(size_t w) const { return weights_[w]; }

  void set(size_t w, long weight) {
    const long delta = weight - weights_[w];
    weights_[w] = weight;
    for (size_t i = w + 1; i < tree_.size(); i += i & (0 - i)) tree_[i] += delta;
  }

  // The same word as drawWeighted with these weights, excluded's (-1: none)
  // taken as 0: the pick below their sum, then the word whose share of the
  // running sum holds it.
  size_t draw(int excluded, Random& random) const {
    const long skipped = excluded < 0 ? 0 : weights_[excluded];
    const long sum = before(weights_.size()) - skipped;
    if (sum <= 0) throw std::logic_error("no word left to draw");
    long pick = static_cast<long>(random.below(static_cast<uint64_t>(sum)));
    if (excluded >= 0 && pick >= before(excluded)) pick += skipped;
    size_t at = 0;  // the words before at sum to at most pick
    for (size_t step = top_; step > 0; step >>= 1) {
      if (at + step < tree_.size() && tree_[at + step] <= pick) {
        at += step;
        pick -= tree_[at];
      }
    }
    return at;
  }

 private:
  // The sum of the weights of the words before w.
  long before(size_t w) const {
    long sum = 0;
    for (size_t i = w; i > 0; i -= i & (0 - i)) sum += tree_[i];
    return sum;
  }

  std::vector<long> weights_, tree_;
  size_t top_ = 0;
};

// Draws a word in proportion to weights, whose sum is above 0.
size_t drawWeighted(const std::vector<long>& weights, long sum, Random& random) {
  if (sum <= 0) throw std::logic_error("no word left to draw");
  long pick = static_cast<long>(random.below(static_cast<uint64_t>(sum)));
  size_t w = 0;
  while (pick >= weights[w]) pick -= weights[w++];
  return w;
}

// Every word exactly its count, in an order drawn token by token: each word
// but the previous one with weight its count, if the rest stays orderable
// after it (orderable with the word taken and previous, tested through the
// largest other count). While no word holds more than half the tokens left
// (with this one), every word but the previous one qualifies, and the draw
// takes O(log N); otherwise (near the end, or with very uneven counts) the
// words are tested one by one, O(N). The same draws either way.
std::vector<int> orderCounts(std::vector<long> counts, bool allowRepeats, Random& random) {
  long total = 0;
  for (long count : counts) total += count;
  std::vector<int> tokens;
  tokens.reserve(total);
  if (allowRepeats) {
    for (size_t w = 0; w < counts.size(); ++w) tokens.insert(tokens.end(), counts[w], w);
    for (size_t i = tokens.size() - 1; i > 0; --i)
      std::swap(tokens[i], tokens[random.below(i + 1)]);
    return tokens;
  }
  int previous = -1;
  WeightTree tree(counts);
  LargestCount largest(counts);
  std::vector<long> weights(counts.size());
  for (long left = total; left > 0; --left) {
    const long rest = left - 1;
    size_t w;
    if (2 * largest.value() <= rest + 1) {
      w = tree.draw(previous, random);
    } else {
      const TopTwo top(counts);
      long sum = 0;
      for (size_t u = 0; u < counts.size(); ++u) {
        weights[u] = 0;
        if (static_cast<int>(u) == previous || counts[u] == 0) continue;
        const long other = top.others(u);
        if (other <= rest - other + 1 && counts[u] - 1 <= rest - (counts[u] - 1)) {
          weights[u] = counts[u];
        }
        sum += weights[u];
      }
      w = drawWeighted(weights, sum, random);
    }
    --counts[w];
    tree.set(w, counts[w]);
    largest.fell(counts, counts[w] + 1);
    previous = static_cast<int>(w);
    tokens.push_back(previous);
  }
  return tokens;
}

// The sentences rule (language.h), drawn without rejection: each token among
// the words that leave a complete stream possible, in proportion to their
// remaining tokens. The draw never fails: the even counts start possible
// (the largest, ceil(S L / N) for S sentences, is at most S K below), and a
// possible state has a possible next word, the next of any completion.
//
// When is a state possible? K = ceil(L / N); c_w a word's remaining tokens;
// in the sentence under way, h_w its tokens so far, p its last word (none at
// its start) and r > 0 the places left; m whole sentences after it.
//  (a) Ordering: r tokens of counts b_w, none twice in a row and the first
//      not p, exist iff every b_w <= ceil(r / 2) and b_p <= floor(r / 2)
//      (orderable above: a word takes at most every other place, p not the
//      first; enough, since taking first the most numerous word but p keeps
//      the condition).
//  (b) Whole sentences: m sentences of totals d_w (sum m L) exist iff every
//      d_w <= m K. Needed: K places a word in each. Enough: deal the tokens,
//      listed word by word, round the sentences in turn; each gets L, and a
//      word at most ceil(d_w / m) <= K, which (a) can order since N >= 2
//      gives K <= ceil(L / 2) (N = 1 is refused unless L = 1).
//  (c) Pauses free the order, so the state is possible iff the rest of the
//      sentence under way can take counts b_w, lo_w <= b_w <= hi_w, of sum
//      r, with lo_w = max(0, c_w - m K) (what the whole sentences cannot
//      take) and hi_w = min(c_w, K - h_w, ceil(r / 2), floor(r / 2) for p):
//      iff lo_w <= hi_w for every word and sum lo <= r <= sum hi.
// Drawing w changes only w's bounds (and makes w the p): with the sums over
// the words taken once a token, each word is tested in O(1), a token in
// O(N). A word that ends the sentence leaves m whole sentences: possible iff
// no word keeps more than m K, tested through the largest other count.
//
// Most tokens need no test: while no word keeps more than m K tokens (every
// lo is 0, the drawn word's too) and at least r' + 1 words are open, r' the
// places after this token (open: tokens left, under K in the sentence; each
// adds at least 1 to sum hi over those places, and the drawn word takes away
// at most 1), every allowed word keeps the stream possible; when the word
// ends the sentence the first condition is enough. The draw then takes
// O(log N) from a Fenwick tree of the open words' counts, and O(N) only near
// the end of the stream or where the sentences leave no slack (L near N K,
// as L = N).
std::vector<int> orderSentences(std::vector<long> counts, long perSentence, Random& random) {
  const long n = static_cast<long>(counts.size());
  const long cap = (perSentence + n - 1) / n;
  long total = 0;
  for (long count : counts) total += count;
  std::vector<int> tokens;
  tokens.reserve(total);
  std::vector<long> inSentence(counts.size(), 0), weights(counts.size(), 0);
  std::vector<long> low(counts.size()), high(counts.size());
  std::vector<size_t> used;    // the words of the sentence under way
  WeightTree allowed(counts);  // a word's count, 0 once at the cap in the sentence
  LargestCount largest(counts);
  // Words with tokens left (all of them, but for a design cut short, where
  // some may have none), and those under the cap in the sentence.
  long withTokens = n - std::count(counts.begin(), counts.end(), 0L);
  long open = withTokens;
  long whole = total / perSentence - 1;  // whole sentences after the one under way
  long places = perSentence;             // left in the one under way
  int previous = -1;
  while (places > 0) {
    const long rest = places - 1;  // places left after this token
    const long wholeCap = whole * cap;
    size_t w;
    if (largest.value() <= wholeCap && (rest == 0 || open >= rest + 1)) {
      w = allowed.draw(previous, random);
    } else if (rest > 0) {
      long sumLow = 0, sumHigh = 0, broken = 0;
      for (size_t u = 0; u < counts.size(); ++u) {
        low[u] = std::max(0L, counts[u] - wholeCap);
        high[u] = std::min({counts[u], cap - inSentence[u], (rest + 1) / 2});
        sumLow += low[u];
        sumHigh += high[u];
        broken += low[u] > high[u];
      }
      long sum = 0;
      for (size_t u = 0; u < counts.size(); ++u) {
        weights[u] = 0;
        if (static_cast<int>(u) == previous || counts[u] == 0 || inSentence[u] == cap) continue;
        const long newLow = std::max(0L, counts[u] - 1 - wholeCap);
        const long newHigh = std::min({counts[u] - 1, cap - inSentence[u] - 1, rest / 2});
        if (broken - (low[u] > high[u]) + (newLow > newHigh) == 0 &&
            sumLow - low[u] + newLow <= rest && sumHigh - high[u] + newHigh >= rest) {
          weights[u] = counts[u];
        }
        sum += weights[u];
      }
      w = drawWeighted(weights, sum, random);
    } else {
      const TopTwo top(counts);
      long sum = 0;
      for (size_t u = 0; u < counts.size(); ++u) {
        weights[u] = 0;
        if (static_cast<int>(u) == previous || counts[u] == 0 || inSentence[u] == cap) continue;
        if (std::max(top.others(u), counts[u] - 1) <= wholeCap) weights[u] = counts[u];
        sum += weights[u];
      }
      w = drawWeighted(weights, sum, random);
    }
    --counts[w];
    largest.fell(counts, counts[w] + 1);
    if (inSentence[w]++ == 0) used.push_back(w);
    const bool stillOpen = counts[w] > 0 && inSentence[w] < cap;
    allowed.set(w, stillOpen ? counts[w] : 0);
    open -= !stillOpen;
    withTokens -= counts[w] == 0;
    previous = static_cast<int>(w);
    tokens.push_back(previous);
    places = rest;
    if (places == 0 && whole > 0) {
      for (size_t u : used) {
        inSentence[u] = 0;
        allowed.set(u, counts[u]);
      }
      used.clear();
      open = withTokens;
      previous = -1;
      places = perSentence;
      --whole;
    }
  }
  return tokens;
}

// tokens shared out: tokens / words each, the remainder one more each to
// words drawn (a partial shuffle of their indexes).
std::vector<long> evenCounts(long tokens, int wordCount, Random& random) {
  std::vector<long> counts(wordCount, tokens / wordCount);
  std::vector<int> order(wordCount);
  for (int w = 0; w < wordCount; ++w) order[w] = w;
  for (long i = 0; i < tokens % wordCount; ++i) {
    std::swap(order[i], order[i + random.below(wordCount - i)]);
    ++counts[order[i]];
  }
  return counts;
}

// The count of each word: the frequencies given, or tokens shared out.
std::vector<long> wordCounts(const LanguageOptions& options, int wordCount, Random& random) {
  if (!options.frequencies.empty()) {
    if (static_cast<int>(options.frequencies.size()) != wordCount) {
      throw LanguageError(std::to_string(options.frequencies.size()) + " frequencies for " +
                          std::to_string(wordCount) + " words");
    }
    long total = 0;
    for (long count : options.frequencies) {
      if (count < (options.allowUnheard ? 0 : 1)) {
        throw LanguageError("--frequencies must be at least 1 each");
      }
      if (count > kMaxTokens - total) {
        throw LanguageError("--frequencies: at most " + std::to_string(kMaxTokens) +
                            " tokens in all");
      }
      total += count;
    }
    if (total < 1) throw LanguageError("the frequencies hold no token");
    return options.frequencies;
  }
  if (options.tokens > kMaxTokens) {
    throw LanguageError("--tokens " + std::to_string(options.tokens) + ": at most " +
                        std::to_string(kMaxTokens) + " tokens");
  }
  if (options.tokens < (options.allowUnheard ? 1 : wordCount)) {
    throw LanguageError(std::to_string(options.tokens) + " tokens cannot hold each of " +
                        std::to_string(wordCount) + " words");
  }
  return evenCounts(options.tokens, wordCount, random);
}

// The words of the lowest count stand for one word, which never follows
// itself: an order of the others and that one, whose places then take the
// rare words' tokens in a random order.
std::vector<int> orderRareApart(const std::vector<long>& counts, Random& random) {
  const long low = *std::min_element(counts.begin(), counts.end());
  if (low == *std::max_element(counts.begin(), counts.end())) {
    throw LanguageError("--rare-apart needs words of different counts");
  }
  std::vector<long> merged;
  std::vector<int> frequent;  // merged index -> word; the last merged index is the rare one
  std::vector<int> rare;      // the rare words' tokens
  for (size_t w = 0; w < counts.size(); ++w) {
    if (counts[w] == low) {
      rare.insert(rare.end(), counts[w], static_cast<int>(w));
    } else {
      merged.push_back(counts[w]);
      frequent.push_back(static_cast<int>(w));
    }
  }
  merged.push_back(static_cast<long>(rare.size()));
  long total = 0;
  for (long count : merged) total += count;
  if (!orderable(merged, total, -1)) {
    throw LanguageError("counts " + listed(counts) +
                        " cannot be ordered with the rarest words apart and no word twice in a "
                        "row");
  }
  std::vector<int> tokens = orderCounts(merged, false, random);
  for (size_t i = rare.size() - 1; i > 0; --i) std::swap(rare[i], rare[random.below(i + 1)]);
  size_t next = 0;
  for (int& token : tokens) {
    token = static_cast<size_t>(token) == frequent.size() ? rare[next++] : frequent[token];
  }
  return tokens;
}

std::vector<int> drawSentences(const LanguageOptions& options, int wordCount) {
  for (const auto& [given, name] : {std::make_pair(!options.frequencies.empty(), "--frequencies"),
                                    std::make_pair(options.rareApart, "--rare-apart"),
                                    std::make_pair(options.allowRepeats, "--allow-repeats")}) {
    if (given) throw LanguageError(std::string("--stream sentences excludes ") + name);
  }
  const long perSentence = options.boundaryEvery;
  if (perSentence < 1) throw LanguageError("--stream sentences needs --words-per-utterance");
  if (options.tokens > kMaxTokens) {
    throw LanguageError("--tokens " + std::to_string(options.tokens) + ": at most " +
                        std::to_string(kMaxTokens) + " tokens");
  }
  const long sentences = options.tokens / perSentence;
  if (sentences < 1) {
    throw LanguageError(std::to_string(options.tokens) + " tokens fill no sentence of " +
                        std::to_string(perSentence) + " words");
  }
  if (sentences * perSentence < wordCount && !options.allowUnheard) {
    throw LanguageError(std::to_string(options.tokens) + " tokens in sentences of " +
                        std::to_string(perSentence) + " words hold " +
                        std::to_string(sentences * perSentence) + ", too few for each of " +
                        std::to_string(wordCount) + " words");
  }
  if (wordCount == 1 && perSentence > 1) {
    throw LanguageError("with one word, sentences of " + std::to_string(perSentence) +
                        " words would repeat it");
  }
  Random random = randomFor(options.seed, kTokenStream);
  return orderSentences(evenCounts(sentences * perSentence, wordCount, random), perSentence,
                        random);
}

std::vector<int> drawTokens(const LanguageOptions& options, int wordCount) {
  if (options.stream == StreamRule::kSentences) return drawSentences(options, wordCount);
  Random random = randomFor(options.seed, kTokenStream);
  if (options.balanced || !options.frequencies.empty()) {
    const std::vector<long> counts = wordCounts(options, wordCount, random);
    long total = 0;
    for (long count : counts) total += count;
    if (!options.allowRepeats && !orderable(counts, total, -1)) {
      throw LanguageError("counts " + listed(counts) +
                          " cannot be ordered with no word twice in a row (see --allow-repeats)");
    }
    if (options.rareApart) return orderRareApart(counts, random);
    return orderCounts(counts, options.allowRepeats, random);
  }
  if (options.rareApart) throw LanguageError("--rare-apart needs --frequencies");
  if (options.tokens < 1) throw LanguageError("--tokens must be at least 1");
  // A stream this long could not be held, let alone learnt.
  if (options.tokens > kMaxTokens) {
    throw LanguageError("--tokens " + std::to_string(options.tokens) + ": at most " +
                        std::to_string(kMaxTokens) + " tokens");
  }
  if (wordCount == 1 && options.tokens > 1 && !options.allowRepeats) {
    throw LanguageError("with one word, " + std::to_string(options.tokens) +
                        " tokens need --allow-repeats");
  }
  std::vector<int> tokens;
  tokens.reserve(options.tokens);
  for (long t = 0; t < options.tokens; ++t) {
    int word;
    if (options.allowRepeats || tokens.empty()) {
      word = static_cast<int>(random.below(wordCount));
    } else {
      // Draw among the others: skip over the previous word.
      word = static_cast<int>(random.below(wordCount - 1));
      if (word >= tokens.back()) ++word;
    }
    tokens.push_back(word);
  }
  return tokens;
}

// The syllables of one utterance, in order.
std::vector<std::string> utteranceSyllables(const Language& language, size_t u) {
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
    for (size_t i = 0; i + k <= syllables.size(); ++i) {
      runs.insert(goldForm(Word(syllables.begin() + i, syllables.begin() + i + k)));
    }
  }
  return runs;
}

// Enumerating every candidate is cheaper than guessing below this many.
constexpr long kEnumerationLimit = 200000;

// Ordered choices of k distinct items out of n, capped at cap.
long arrangements(long n, size_t k, long cap) {
  long count = 1;
  for (size_t i = 0; i < k && count < cap; ++i) count *= std::max(0L, n - static_cast<long>(i));
  return std::min(count, cap);
}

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

std::vector<Word> nonWords(const Language& language, const std::set<std::string>& excluded,
                           uint64_t seed) {
  const size_t k = language.words[0].size(), wanted = language.words.size();
  std::vector<std::string> syllables;  // the language's, in order of first use
  std::set<std::string> seen;
  for (const Word& word : language.words) {
    for (const std::string& syllable : word) {
      if (seen.insert(syllable).second) syllables.push_back(syllable);
    }
  }
  const std::unordered_set<std::string> heard = runsOfLength(language, k);
  auto allowed = [&](const std::string& item) {
    return !heard.count(item) && !excluded.count(item);
  };
  Random random = randomFor(seed, kItemStream);
  std::vector<Word> chosen;
  const long possible = arrangements(static_cast<long>(syllables.size()), k, kEnumerationLimit + 1);
  if (possible <= kEnumerationLimit) {
    std::vector<Word> all;
    Word prefix;
    std::vector<bool> used(syllables.size(), false);
    enumerate(syllables, k, &prefix, &used, &all);
    std::vector<Word> candidates;
    for (const Word& word : all) {
      if (allowed(goldForm(word))) candidates.push_back(word);
    }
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
  for (long attempt = 0; chosen.size() < wanted; ++attempt) {
    if (attempt >= 1000000) throw LanguageError("could not find enough non-words");
    Word word;
    std::vector<bool> used(syllables.size(), false);
    while (word.size() < k) {
      const size_t s = random.below(syllables.size());
      if (used[s]) continue;
      used[s] = true;
      word.push_back(syllables[s]);
    }
    const std::string item = goldForm(word);
    if (allowed(item) && taken.insert(item).second) chosen.push_back(word);
  }
  return chosen;
}

// Every part-word heard at a junction inside an utterance, in order of first
// occurrence: the last i syllables of a word and the first k - i of the
// next, the earliest start first; none equal to a word.
std::vector<Word> junctionPartWords(const Language& language) {
  std::set<std::string> listed;
  for (const Word& word : language.words) listed.insert(goldForm(word));
  std::vector<Word> parts;
  const size_t k = language.words[0].size();
  size_t start = 0;
  for (size_t end : language.utteranceEnds) {
    for (size_t t = start; t + 1 < end; ++t) {
      const Word& left = language.words[language.tokens[t]];
      const Word& right = language.words[language.tokens[t + 1]];
      for (size_t i = k - 1; i >= 1; --i) {
        Word part(left.end() - i, left.end());
        part.insert(part.end(), right.begin(), right.begin() + (k - i));
        if (listed.insert(goldForm(part)).second) parts.push_back(part);
      }
    }
    start = end;
  }
  return parts;
}

// The concatenation rotated by one syllable, cut into the lengths of words
// 2, 3, ..., n, 1: piece j is the foil of word j + 1 (of word 1 for the last).
std::vector<Word> shiftedPartWords(const std::vector<Word>& words) {
  std::vector<std::string> rotated;
  for (const Word& word : words) rotated.insert(rotated.end(), word.begin(), word.end());
  std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
  std::set<std::string> wordSet;
  for (const Word& word : words) wordSet.insert(goldForm(word));
  std::vector<Word> foils(words.size());
  auto next = rotated.begin();
  for (size_t j = 0; j < words.size(); ++j) {
    const size_t slot = (j + 1) % words.size();
    foils[slot] = Word(next, next + words[slot].size());
    next += words[slot].size();
    if (wordSet.count(goldForm(foils[slot]))) {
      throw LanguageError("the shifted part-word \"" + goldForm(foils[slot]) + "\" is a word");
    }
  }
  return foils;
}

// The words of the lowest count, and the part-words across junctions of two
// words of the highest.
void matchedPartWords(const Language& language, std::vector<Word>* tested,
                      std::vector<Word>* foils) {
  const std::vector<long> counts = tokenCounts(language);
  const long low = *std::min_element(counts.begin(), counts.end());
  const long high = *std::max_element(counts.begin(), counts.end());
  if (low == high) throw LanguageError("matched part-words need words of different counts");
  if (std::count(counts.begin(), counts.end(), high) < 2) {
    throw LanguageError("matched part-words need two words of the highest count");
  }
  for (size_t w = 0; w < counts.size(); ++w) {
    if (counts[w] == low) tested->push_back(language.words[w]);
  }
  for (size_t a = 0; a < counts.size(); ++a) {
    for (size_t b = 0; b < counts.size(); ++b) {
      if (a == b || counts[a] != high || counts[b] != high) continue;
      const Word& left = language.words[a];
      const Word& right = language.words[b];
      Word part(1, left.back());
      part.insert(part.end(), right.begin(), right.end() - 1);
      foils->push_back(part);
    }
  }
}

}  // namespace

std::string goldForm(const Word& word) {
  std::string text;
  for (const std::string& syllable : word) {
    if (!text.empty()) text += '/';
    text += syllable;
  }
  return text;
}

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
      // Another separator would make one syllable of a word, silently.
      const size_t separator = syllable.find_first_of("-.;|+_");
      if (separator != std::string::npos) {
        throw LanguageError("word \"" + text + "\" holds \"" + syllable[separator] +
                            "\": the syllables of a word are separated by \"/\", the words by "
                            "\",\" (tu/pi/ro,go/la/bu)");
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
  language.words = options.words.empty() ? randomWords(options) : options.words;
  checkWords(language.words);
  if (options.boundaryEvery < 0) throw LanguageError("--boundary-every must not be negative");
  language.tokens = drawTokens(options, static_cast<int>(language.words.size()));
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
        auto found = std::find(corpus.inventory.begin(), corpus.inventory.end(), syllable);
        if (found == corpus.inventory.end()) {
          found = corpus.inventory.insert(corpus.inventory.end(), syllable);
        }
        corpus.syllables.push_back(static_cast<int>(found - corpus.inventory.begin()));
      }
      corpus.wordEnds.push_back(corpus.syllables.size());
    }
    corpus.utteranceEnds.push_back(corpus.syllables.size());
    corpus.utteranceLines.push_back(static_cast<int>(u) + 1);
  }
  return corpus;
}

std::vector<TestItem> languageTestItems(const Language& language, uint64_t seed) {
  return languageTestItems(language, {Foils::kPartWords, Foils::kNonWords}, seed);
}

std::string foilLabel(Foils foils) {
  const std::string name = choiceName(foils);
  return name.substr(0, name.size() - 1);
}

std::vector<long> tokenCounts(const Language& language) {
  std::vector<long> counts(language.words.size(), 0);
  for (int token : language.tokens) ++counts[token];
  return counts;
}

TestSet languageTestSet(const Language& language, Foils foils, uint64_t seed) {
  TestSet set;
  set.words = language.words;
  switch (foils) {
    case Foils::kPartWords:
      checkOneLength(language.words, "part-words");
      set.foils = junctionPartWords(language);
      break;
    case Foils::kNonWords: {
      checkOneLength(language.words, "non-words");
      std::set<std::string> words;
      for (const Word& word : set.words) words.insert(goldForm(word));
      set.foils = nonWords(language, words, seed);
      break;
    }
    case Foils::kShiftedPartWords:
      set.foils = shiftedPartWords(language.words);
      break;
    case Foils::kMatchedPartWords: {
      std::vector<Word> tested;
      matchedPartWords(language, &tested, &set.foils);
      set.words = tested;
      break;
    }
  }
  return set;
}

std::vector<TestItem> languageTestItems(const Language& language, const std::vector<Foils>& kinds,
                                        uint64_t seed) {
  std::vector<TestItem> items;
  for (const Word& word : language.words) items.push_back({goldForm(word), "word"});
  for (Foils kind : kinds) {
    for (const Word& foil : languageTestSet(language, kind, seed).foils) {
      items.push_back({goldForm(foil), foilLabel(kind)});
    }
  }
  return items;
}
