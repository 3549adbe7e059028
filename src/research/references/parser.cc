/*
 * Implements PARSER, which reads a syllable stream in percepts of a drawn or replayed number of
 * units and keeps its units in a trie of syllables. hear checks the stream, then runs one cycle
 * per percept: nextSize picks the size, perceiveUnits takes the longest shaping unit at each
 * position, and cycle decides every gain, raise and new unit on the weights at the cycle's start
 * before applying them with interference. A weight is never stored: weightOf derives it exactly
 * from a unit's counts and the per-syllable hits, and compare settles its sign against a value
 * cheaply, paying for the exact sum only near a tie. Freed nodes and units are reused through free
 * lists.
 */
#include "research/references/parser.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "research/core/errors.h"
#include "research/core/lines.h"
#include "research/core/numbers.h"
#include "research/core/random.h"

namespace {

// count x factor as two doubles whose sum is exact (count below 2^53).
void addProduct(int64_t count, double factor, double sign, std::vector<double>* terms) {
  // high is the rounded product; fma gives its rounding error exactly, so high plus that error is
  // count times factor without loss, provided count is exact as a double.
  const double c = static_cast<double>(count);
  const double high = c * factor;
  terms->push_back(sign * high);
  terms->push_back(sign * std::fma(c, factor, -high));
}

}  // namespace

void checkParserParameters(const ParserParameters& p) {
  // A drawn size lies between the two bounds, so both must be at least 1 and ordered.
  if (p.smallestPercept < 1 || p.largestPercept < p.smallestPercept) {
    throw UsageError(
        "PARSER: the percept sizes must be at least 1, the largest no smaller than the smallest");
  }
  if (!std::isfinite(p.threshold)) throw UsageError("PARSER: the shaping threshold must be finite");
  // Beyond these, a count times a rate may not split into two exact doubles.
  const double smallest = 1e-290;
  const double largest = 1e290;
  // Written as a negated range so that NaN fails too.
  if (!(p.newUnitWeight >= smallest && p.newUnitWeight <= largest)) {
    throw UsageError("PARSER: the new unit weight must be from 1e-290 to 1e290");
  }
  const std::pair<double, const char*> rates[] = {
      {p.gain, "gain"}, {p.forgetting, "forgetting"}, {p.interference, "interference"}};
  for (const auto& rate : rates) {
    // A rate may be exactly 0, which switches that term off; otherwise the same range as the new
    // unit weight, NaN again rejected.
    if (rate.first != 0 && !(rate.first >= smallest && rate.first <= largest)) {
      throw UsageError(std::string("PARSER: the ") + rate.second +
                       " must be 0 or from 1e-290 to 1e290");
    }
  }
}

// One size per nonblank line, kept in file order; errors carry the file name and the line's
// number.
std::vector<int> parsePerceptSizes(const std::string& text, const std::string& name) {
  std::vector<int> sizes;
  forEachLine(text, [&](const std::string& line, int number) {
    const std::vector<std::string> tokens = tokensOf(line);
    if (tokens.empty()) return;
    if (tokens.size() > 1) {
      throw InputError(name, number, "\"" + line + "\": one percept size a line");
    }
    const std::string& token = tokens.front();
    // digits is 1 for a leading minus and serves as the offset of the digits; a lone "-" fails the
    // next test.
    const size_t digits = token[0] == '-' ? 1 : 0;
    if (token.size() == digits ||
        token.find_first_not_of("0123456789", digits) != std::string::npos) {
      throw InputError(name, number,
                       "\"" + token + "\" is not a percept size (a whole number of units)");
    }
    // Past ten digits, a size is beyond any int whatever they are.
    const std::string magnitude = token.substr(digits);
    // first is the first nonzero digit, or the end when all are zeros, so "000" reads as 0 and
    // "00012" as 12.
    const size_t first = std::min(magnitude.find_first_not_of('0'), magnitude.size());
    // Up to ten significant digits always fit a long long; more are taken as its maximum, which
    // the INT_MAX test below rejects.
    const long long value = magnitude.size() - first > 10
                                ? std::numeric_limits<long long>::max()
                                : std::stoll("0" + magnitude.substr(first));
    if (digits == 0 && value > INT_MAX) {
      throw InputError(name, number,
                       "percept size " + token + " is beyond " + std::to_string(INT_MAX));
    }
    // Negative tokens, "-0" included, and zero all get the one-unit message, whatever their size.
    if (digits == 1 || value < 1) {
      throw InputError(name, number,
                       "percept size " + token + ": a percept holds at least one unit");
    }
    sizes.push_back(static_cast<int>(value));
  });
  return sizes;
}

// A drawn sequence keeps only the seed; the replayed one keeps the sizes and the name used in its
// errors.
PerceptSizes PerceptSizes::drawn(uint64_t seed) {
  PerceptSizes sizes;
  sizes.seed = seed;
  return sizes;
}

PerceptSizes PerceptSizes::replayed(std::vector<int> sizes, std::string name) {
  PerceptSizes replayed;
  replayed.replay = true;
  replayed.sizes = std::move(sizes);
  replayed.name = std::move(name);
  return replayed;
}

Parser::Parser(const ParserParameters& parameters, const PerceptSizes& sizes)
    : parameters_(parameters), sizes_(sizes) {
  checkParserParameters(parameters_);
  // Replayed sizes are checked again since any vector can be passed in; the reported line is the
  // 1-based index, capped at INT_MAX.
  if (sizes_.replay) {
    for (size_t i = 0; i < sizes_.sizes.size(); ++i) {
      if (sizes_.sizes[i] < 1) {
        throw InputError(sizes_.name, static_cast<int>(std::min<size_t>(i + 1, INT_MAX)),
                         "percept size " + std::to_string(sizes_.sizes[i]) +
                             ": a percept holds at least one unit");
      }
    }
  } else {
    // Only a drawing parser owns a Random, so nextSize dereferences it only when not replaying.
    random_.reset(new Random(sizes_.seed));
  }
  // Node 0 is the root: no parent, no syllable, no unit. Every walk toward the root stops at node
  // > 0, so the root adds no hits and no syllable.
  nodes_.push_back(Node{-1, -1, -1, 0});
}

Parser::~Parser() = default;
Parser::Parser(Parser&&) noexcept = default;
Parser& Parser::operator=(Parser&&) noexcept = default;

int Parser::nextSize(size_t position) {
  if (!sizes_.replay) {
    // The span is computed in 64 bits so largest - smallest + 1 cannot overflow an int: sizes 1 to
    // 3 give a span of 3.
    const uint64_t span = static_cast<uint64_t>(parameters_.largestPercept) -
                          static_cast<uint64_t>(parameters_.smallestPercept) + 1;
    return parameters_.smallestPercept + static_cast<int>(random_->below(span));
  }
  // A replayed sequence must cover the stream: one size is used per cycle, and running short
  // throws with the 1-based syllable where it ran out.
  if (replayed_ == sizes_.sizes.size()) {
    throw InputError(sizes_.name, 0,
                     "the " + std::to_string(sizes_.sizes.size()) +
                         " percept sizes ran out before the stream's end (syllable " +
                         std::to_string(position + 1) +
                         "): a replayed sequence gives one size a cycle and is used exactly");
  }
  return sizes_.sizes[replayed_++];
}

// -1 when the node has no child on that syllable.
int Parser::child(int node, int syllable) const {
  return children_.get(PairTable<int>::key(node, syllable), -1);
}

// Expects that no child exists yet on that syllable, since the table entry is overwritten. A freed
// node id is reused before the node list grows, and the parent's child count rises so removeUnit
// knows when the parent can be pruned.
int Parser::addChild(int node, int syllable) {
  int id;
  if (freeNodes_.empty()) {
    id = static_cast<int>(nodes_.size());
    nodes_.push_back(Node());
  } else {
    id = freeNodes_.back();
    freeNodes_.pop_back();
  }
  nodes_[id] = Node{node, syllable, -1, 0};
  ++nodes_[node].children;
  children_.at(PairTable<int>::key(node, syllable)) = id;
  return id;
}

// Weight = raised x new unit weight + gained x gain - cycles since birth x forgetting - hits since
// its base x interference. With raised 1, gained 2, weight 1, gain 0.5, born at 3, cycle 10,
// forgetting 0.05, 4 hits at 0.005, it is 1 + 1 - 0.35 - 0.02 = 1.63, summed from eight exact
// terms.
double Parser::weightOf(const Unit& unit, int64_t hits) const {
  std::vector<double> terms;
  terms.reserve(8);
  addProduct(unit.raised, parameters_.newUnitWeight, 1.0, &terms);
  addProduct(unit.gained, parameters_.gain, 1.0, &terms);
  addProduct(cycles_ - unit.born, parameters_.forgetting, -1.0, &terms);
  addProduct(hits - unit.base, parameters_.interference, -1.0, &terms);
  return exactSum(terms);
}

// Gives the sign of weight minus value as 1, 0 or -1.
int Parser::compare(const Unit& unit, int64_t hits, double value) const {
  // The estimate's four products and three sums, and its difference with
  // value, each round by at most 2^-53 of what they add up; the rounded
  // weight differs from value once the exact one is more than 2^-53 |value|
  // away. A bound of 2^-50 of the magnitudes covers all of it.
  const double raised = static_cast<double>(unit.raised) * parameters_.newUnitWeight;
  const double gained = static_cast<double>(unit.gained) * parameters_.gain;
  const double forgot = static_cast<double>(cycles_ - unit.born) * parameters_.forgetting;
  const double lost = static_cast<double>(hits - unit.base) * parameters_.interference;
  const double difference = (((raised + gained) - forgot) - lost) - value;
  // The denorm_min term keeps the bound above zero when every magnitude is tiny.
  const double bound =
      4 * std::numeric_limits<double>::epsilon() *
          (std::fabs(raised) + std::fabs(gained) + forgot + lost + std::fabs(value)) +
      16 * std::numeric_limits<double>::denorm_min();
  // Only an estimate inside the bound goes on to the exact weight.
  if (difference > bound) return 1;
  if (difference < -bound) return -1;
  const double weight = weightOf(unit, hits);
  // The difference of the two comparisons maps to -1, 0 or 1.
  return (weight > value) - (weight < value);
}

// A unit's hits are the sum of its syllables' hits: a/b with hits 3 and 5 has 8. A syllable that
// appears twice is counted twice.
int64_t Parser::hitsOf(int node) const {
  int64_t hits = 0;
  for (; node > 0; node = nodes_[node].parent) hits += hits_[nodes_[node].syllable];
  return hits;
}

// The walk collects syllables last to first, hence the reversal.
std::vector<int> Parser::syllablesOf(int node) const {
  std::vector<int> syllables;
  for (; node > 0; node = nodes_[node].parent) syllables.push_back(nodes_[node].syllable);
  std::reverse(syllables.begin(), syllables.end());
  return syllables;
}

// Also sums the hits along the path, which for a found node equals hitsOf. A negative id, such as
// an unknown test syllable, or a missing child gives -1.
int Parser::find(const int* syllables, size_t length, int64_t* hits) const {
  int node = 0;
  *hits = 0;
  for (size_t j = 0; j < length && node >= 0; ++j) {
    if (syllables[j] < 0) return -1;
    node = child(node, syllables[j]);
    if (node >= 0) *hits += hits_[syllables[j]];
  }
  return node;
}

// Frees the unit's id for reuse, then prunes the path bottom-up while a node holds no unit and has
// no children, stopping at the root or at the first node still needed.
void Parser::removeUnit(int unit) {
  int node = units_[unit].node;
  units_[unit].node = -1;
  freeUnits_.push_back(unit);
  --liveSlots_;
  nodes_[node].unit = -1;
  // A one-syllable unit removed marks its syllable as forgotten; cycle then never lets that
  // syllable enter again as a single unit.
  if (nodes_[node].parent == 0) forgotten_[nodes_[node].syllable] = 1;
  while (node > 0 && nodes_[node].unit < 0 && nodes_[node].children == 0) {
    const int parent = nodes_[node].parent;
    children_.erase(PairTable<int>::key(parent, nodes_[node].syllable));
    --nodes_[parent].children;
    freeNodes_.push_back(node);
    node = parent;
  }
}

// Each unit is the longest trie path from position whose unit weighs above shaping; with none, one
// bare syllable with no unit. Each unit starts where the last ended, stopping at size units or the
// utterance's end. With a/b shaping, the syllables a b c d and size 2 give a/b, then c.
void Parser::perceiveUnits(const std::vector<int>& syllables, size_t position, size_t end, int size,
                           std::vector<Held>* held) const {
  // Shaping needs a weight above the threshold, and a unit at 0 or below is
  // not in the shaper whatever the threshold.
  const double shaping = std::max(parameters_.threshold, 0.0);
  for (int k = 0; k < size && position < end; ++k) {
    Held unit{position, 1, -1, 0};
    int node = 0;
    int64_t hits = 0;
    for (size_t j = position; j < end; ++j) {
      // A negative id ends the walk, so such a syllable is taken as a bare unit.
      if (syllables[j] < 0) break;
      node = child(node, syllables[j]);
      if (node < 0) break;
      hits += hits_[syllables[j]];
      const int id = nodes_[node].unit;
      if (id >= 0 && compare(units_[id], hits, shaping) > 0) {
        unit = Held{position, static_cast<int>(j + 1 - position), id, hits};
      }
    }
    held->push_back(unit);
    position += static_cast<size_t>(unit.length);
  }
}

void Parser::hear(const std::vector<int>& syllables, const std::vector<size_t>& utteranceEnds,
                  Percepts* percepts, const Progress& progress) {
  size_t previous = 0;
  for (size_t end : utteranceEnds) {
    // Ends must rise strictly and stay within the stream, so no utterance is empty.
    if (end <= previous || end > syllables.size()) {
      throw std::invalid_argument("Parser::hear: utterance ends must increase strictly");
    }
    previous = end;
  }
  if (previous != syllables.size()) {
    throw std::invalid_argument("Parser::hear: the last utterance end must be the stream's end");
  }
  int largest = -1;
  for (int s : syllables) largest = std::max(largest, s);
  if (std::any_of(syllables.begin(), syllables.end(), [](int s) { return s < 0; })) {
    throw std::invalid_argument("Parser::hear: syllable ids must be at least 0");
  }
  // hits_ and forgotten_ only grow to cover the largest id, and keep their values across calls.
  if (largest >= static_cast<int>(hits_.size())) {
    hits_.resize(static_cast<size_t>(largest) + 1, 0);
    forgotten_.resize(static_cast<size_t>(largest) + 1, 0);
  }

  // A cycle costs a fraction of a microsecond: the caller hears of progress
  // every few thousand.
  const long reportEvery = 4096;
  long sinceReport = 0;
  size_t position = 0;
  // Each pass is one cycle. Sizes are at least 1 and perceiveUnits takes at least one syllable
  // while position < end, so the loop always advances, and a percept never crosses an utterance
  // end.
  for (size_t end : utteranceEnds) {
    while (position < end) {
      const int size = nextSize(position);
      held_.clear();
      perceiveUnits(syllables, position, end, size, &held_);
      cycle(syllables);
      for (const Held& unit : held_) {
        // position ends at the last unit's end; every unit end goes to unitEnds, only the
        // percept's end to perceptEnds.
        position = unit.begin + static_cast<size_t>(unit.length);
        if (percepts) percepts->unitEnds.push_back(position);
      }
      if (percepts) percepts->perceptEnds.push_back(position);
      // Sweeps come at cycle counts set by the last sweep; between them dead units are removed
      // only as cycle meets them.
      if (static_cast<size_t>(cycles_ - lastSweep_) >= sweepAfter_) sweep();
      // Reports every 4096 cycles, plus a final one after the stream.
      if (progress && ++sinceReport == reportEvery) {
        sinceReport = 0;
        progress(position, syllables.size());
      }
    }
  }
  if (progress) progress(syllables.size(), syllables.size());
}

void Parser::cycle(const std::vector<int>& syllables) {
  // Every decision on the weights at the cycle's start, then every change.
  gains_.clear();
  raises_.clear();
  entering_.clear();
  const double threshold = parameters_.threshold;
  // Decides one candidate: an existing live unit gains when at or above the threshold and is
  // raised otherwise; a missing one enters, unless it is a forgotten single syllable or the same
  // syllables already enter this cycle.
  auto decide = [&](int unit, int64_t hits, size_t begin, int length) {
    if (unit >= 0 && !alive(unit, hits)) {
      removeUnit(unit);  // fell to 0 or below at some earlier cycle's end
      unit = -1;
    }
    if (unit >= 0) {
      (compare(units_[unit], hits, threshold) >= 0 ? gains_ : raises_).push_back(unit);
      return;
    }
    const int first = syllables[begin];
    if (length == 1 && forgotten_[first]) return;
    for (const Held& other : entering_) {
      if (other.length == length &&
          std::equal(syllables.begin() + static_cast<long>(begin),
                     syllables.begin() + static_cast<long>(begin) + length,
                     syllables.begin() + static_cast<long>(other.begin))) {
        return;  // enters once
      }
    }
    entering_.push_back(Held{begin, length, -1, 0});
  };
  for (const Held& unit : held_) {
    if (unit.unit >= 0) {
      // A unit held twice in one percept gains twice.
      gains_.push_back(unit.unit);  // it shapes: above the threshold
      continue;
    }
    int64_t hits = 0;
    const int node = find(&syllables[unit.begin], 1, &hits);
    decide(node < 0 ? -1 : nodes_[node].unit, hits, unit.begin, 1);
  }
  // A percept of more than one unit is also a candidate as a whole: held a/b and c make a/b/c of
  // length 3.
  if (held_.size() > 1) {
    const size_t begin = held_.front().begin;
    const int length =
        static_cast<int>(held_.back().begin + static_cast<size_t>(held_.back().length) - begin);
    int64_t hits = 0;
    const int node = find(&syllables[begin], static_cast<size_t>(length), &hits);
    decide(node < 0 ? -1 : nodes_[node].unit, hits, begin, length);
  }

  // Interference: each shaping unit deals one hit to each of its syllables;
  // what it deals itself goes to its base.
  for (const Held& unit : held_) {
    if (unit.unit < 0) continue;
    const int* first = &syllables[unit.begin];
    int64_t before = 0;
    int64_t after = 0;
    for (int j = 0; j < unit.length; ++j) before += hits_[first[j]];
    for (int j = 0; j < unit.length; ++j) ++hits_[first[j]];
    for (int j = 0; j < unit.length; ++j) after += hits_[first[j]];
    // The base rises by the hits the unit just dealt its own syllables. For a/b, after - before is
    // 2; for a/a each occurrence hits the same syllable, so it is 4, matching hitsOf's double
    // count.
    units_[unit.unit].base += after - before;
  }
  for (int unit : gains_) ++units_[unit].gained;
  for (int unit : raises_) ++units_[unit].raised;
  // Entering units are created last, after interference, so their base already includes this
  // cycle's hits; missing nodes on the path are added.
  for (const Held& entry : entering_) {
    int node = 0;
    int64_t hits = 0;
    for (int j = 0; j < entry.length; ++j) {
      const int s = syllables[entry.begin + static_cast<size_t>(j)];
      const int next = child(node, s);
      node = next >= 0 ? next : addChild(node, s);
      hits += hits_[s];
    }
    int id;
    if (freeUnits_.empty()) {
      id = static_cast<int>(units_.size());
      units_.push_back(Unit());
    } else {
      id = freeUnits_.back();
      freeUnits_.pop_back();
    }
    // Forgets from the next cycle on; suffers no interference of this one.
    units_[id] = Unit{node, cycles_ + 1, 1, 0, hits};
    nodes_[node].unit = id;
    ++liveSlots_;
  }
  ++cycles_;
}

void Parser::sweep() {
  for (size_t id = 0; id < units_.size(); ++id) {
    const int node = units_[id].node;
    // Every live unit is tested with freshly summed hits.
    if (node >= 0 && !alive(static_cast<int>(id), hitsOf(node))) removeUnit(static_cast<int>(id));
  }
  lastSweep_ = cycles_;
  // The next sweep waits as many cycles as there are live units, at least 64, so sweeping costs
  // about one unit check per cycle: with 1000 live, after 1000 cycles.
  sweepAfter_ = std::max<size_t>(liveSlots_, 64);
}

// Units weighing strictly above 0, heaviest first; equal weights are ordered by syllable sequence
// so the order is fixed.
std::vector<ParserUnit> Parser::shaper() const {
  std::vector<ParserUnit> units;
  for (const Unit& unit : units_) {
    if (unit.node < 0) continue;
    const int64_t hits = hitsOf(unit.node);
    if (compare(unit, hits, 0.0) <= 0) continue;
    units.push_back(ParserUnit{syllablesOf(unit.node), weightOf(unit, hits)});
  }
  std::sort(units.begin(), units.end(), [](const ParserUnit& a, const ParserUnit& b) {
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.syllables < b.syllables;
  });
  return units;
}

// 0 for an empty or unknown sequence, a path with no unit, or a weight at or below 0.
double Parser::weight(const std::vector<int>& unit) const {
  int64_t hits = 0;
  const int node = unit.empty() ? -1 : find(unit.data(), unit.size(), &hits);
  if (node < 0 || nodes_[node].unit < 0) return 0.0;
  const Unit& found = units_[nodes_[node].unit];
  return compare(found, hits, 0.0) > 0 ? weightOf(found, hits) : 0.0;
}

// Counts the same units as shaper and shaperSize, those strictly above 0.
double Parser::totalWeight() const {
  std::vector<double> weights;
  for (const Unit& unit : units_) {
    if (unit.node < 0) continue;
    const int64_t hits = hitsOf(unit.node);
    if (compare(unit, hits, 0.0) > 0) weights.push_back(weightOf(unit, hits));
  }
  return exactSum(weights);
}

size_t Parser::shaperSize() const {
  size_t count = 0;
  for (const Unit& unit : units_) {
    if (unit.node >= 0 && compare(unit, hitsOf(unit.node), 0.0) > 0) ++count;
  }
  return count;
}

std::vector<double> Parser::scores(const std::vector<std::vector<int>>& items) const {
  // The total is computed once for all items; it is positive whenever any item weighs above 0,
  // since that weight is part of it.
  const double total = totalWeight();
  std::vector<double> scores;
  scores.reserve(items.size());
  for (const std::vector<int>& item : items) {
    const double w = weight(item);
    scores.push_back(w > 0 ? w / total : 0.0);
  }
  return scores;
}

// Out-of-range ids are not forgotten. A syllable is forgotten once its single unit was removed, or
// while that unit weighs 0 or below before a sweep removes it.
bool Parser::forgotten(int syllable) const {
  if (syllable < 0 || static_cast<size_t>(syllable) >= forgotten_.size()) return false;
  if (forgotten_[syllable]) return true;
  const int node = child(0, syllable);
  if (node < 0 || nodes_[node].unit < 0) return false;
  // For a one-syllable unit, hits_ of its syllable is exactly its hits.
  return compare(units_[nodes_[node].unit], hits_[syllable], 0.0) <= 0;
}

void Parser::perceive(const std::vector<int>& syllables, size_t begin, size_t end,
                      std::vector<size_t>* unitEnds) const {
  std::vector<Held> held;
  // With no size limit, the whole range is read as one percept, cut greedily at the threshold.
  perceiveUnits(syllables, begin, end, INT_MAX, &held);
  for (const Held& unit : held) unitEnds->push_back(unit.begin + static_cast<size_t>(unit.length));
}

// Each utterance is cut separately by the shaper as it stands; the corpus's old word ends are
// discarded.
Corpus Parser::segment(Corpus corpus) const {
  corpus.wordEnds.clear();
  corpus.wordEnds.reserve(corpus.syllables.size());
  for (size_t u = 0; u < corpus.utteranceEnds.size(); ++u) {
    perceive(corpus.syllables, corpus.utteranceStart(u), corpus.utteranceEnds[u], &corpus.wordEnds);
  }
  return corpus;
}

ParserRun runParser(Corpus corpus, const ParserParameters& parameters, const PerceptSizes& sizes,
                    SegmentationMode mode, const Parser::Progress& progress) {
  Parser parser(parameters, sizes);
  // The timer starts after the parser is built and checked, and covers hearing and segmenting.
  const auto started = std::chrono::steady_clock::now();
  Percepts percepts;
  parser.hear(corpus, mode == SegmentationMode::kOnline ? &percepts : nullptr, progress);
  if (mode == SegmentationMode::kOnline) {
    // Online word ends are the percept ends, not the ends of the units inside them.
    corpus.wordEnds = std::move(percepts.perceptEnds);
  } else {
    corpus = parser.segment(std::move(corpus));
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return ParserRun{std::move(parser), mode, std::move(corpus), seconds};
}

std::string parserUnitName(const std::vector<int>& syllables,
                           const std::vector<std::string>& inventory) {
  std::string name;
  // Each syllable is followed by a slash: ids [2, 0] over the inventory ba, di, ko give "ko/ba/".
  // at throws on an id outside the inventory.
  for (int s : syllables) name += inventory.at(static_cast<size_t>(s)) + '/';
  return name;
}

std::string parserShaperTsv(const Parser& parser, const std::vector<std::string>& inventory) {
  std::string tsv = "unit\tweight\tsyllables\n";
  for (const ParserUnit& unit : parser.shaper()) {
    tsv += parserUnitName(unit.syllables, inventory) + '\t' + exactNumber(unit.weight) + '\t' +
           std::to_string(unit.syllables.size()) + '\n';
  }
  return tsv;
}

std::vector<ParserItemScore> parserItemScores(const Parser& parser,
                                              const std::vector<std::string>& inventory,
                                              const std::vector<TestItem>& items) {
  std::unordered_map<std::string, int> ids;
  // emplace keeps the first id when the inventory repeats a name.
  for (size_t i = 0; i < inventory.size(); ++i) ids.emplace(inventory[i], static_cast<int>(i));
  std::vector<std::vector<int>> units;
  for (const TestItem& item : items) {
    std::vector<int>& unit = units.emplace_back();
    size_t begin = 0;
    while (true) {
      const size_t slash = item.item.find('/', begin);
      const size_t end = slash == std::string::npos ? item.item.size() : slash;
      const auto found = ids.find(item.item.substr(begin, end - begin));
      // A piece not in the inventory becomes -1, so that item weighs 0 and scores 0.
      unit.push_back(found == ids.end() ? -1 : found->second);
      if (slash == std::string::npos) break;
      begin = slash + 1;
    }
  }
  const std::vector<double> scores = parser.scores(units);
  std::vector<ParserItemScore> out;
  for (size_t i = 0; i < items.size(); ++i) {
    out.push_back(ParserItemScore{items[i], parser.weight(units[i]), scores[i]});
  }
  return out;
}

std::string parserItemsTsv(const std::vector<ParserItemScore>& scores) {
  std::string tsv = "item\tclass\tweight\tscore\n";
  for (const ParserItemScore& s : scores) {
    tsv += s.item.item + '\t' + s.item.label + '\t' + exactNumber(s.weight) + '\t' +
           exactNumber(s.score) + '\n';
  }
  return tsv;
}

std::string parserSummaryJson(const ParserRun& run, const SummaryInput& input) {
  const ParserParameters& p = run.parser.parameters();
  const PerceptSizes& sizes = run.parser.perceptSizes();
  Json parameters = Json::object();
  // Both branches write the same keys, with null for what the other way of sizing uses, so the
  // summary's shape does not depend on it.
  if (sizes.replay) {
    parameters.add("smallest_percept", Json::null())
        .add("largest_percept", Json::null())
        .add("seed", Json::null())
        .add("percept_sizes", Json::string(sizes.name));
  } else {
    parameters.add("smallest_percept", Json::integer(p.smallestPercept))
        .add("largest_percept", Json::integer(p.largestPercept))
        .add("seed", Json::unsignedInteger(sizes.seed))
        .add("percept_sizes", Json::null());
  }
  parameters.add("threshold", Json::number(p.threshold))
      .add("new_unit_weight", Json::number(p.newUnitWeight))
      .add("gain", Json::number(p.gain))
      .add("forgetting", Json::number(p.forgetting))
      .add("interference", Json::number(p.interference))
      .add("segmentation", Json::string(choiceName(run.mode)));
  // Counts the inventory's syllables that forgotten reports, each counting 1.
  long forgotten = 0;
  for (size_t s = 0; s < run.segmentation.inventory.size(); ++s) {
    forgotten += run.parser.forgotten(static_cast<int>(s));
  }
  return runSummaryJson(
      std::move(parameters), input,
      {{"cycles", Json::integer(run.parser.cycles())},
       {"shaper_units", Json::integer(static_cast<long long>(run.parser.shaperSize()))},
       {"total_weight", Json::number(run.parser.totalWeight())},
       {"forgotten_syllables", Json::integer(forgotten)},
       {"words", Json::integer(static_cast<long long>(run.segmentation.wordEnds.size()))}},
      run.seconds);
}
