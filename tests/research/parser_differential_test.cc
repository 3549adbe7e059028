// PARSER against the definition written out as plainly as possible, on
// random streams, parameters and sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "research/core/errors.h"
#include "research/core/input.h"
#include "research/core/lines.h"
#include "research/core/numbers.h"
#include "research/core/random.h"
#include "research/references/parser.h"

namespace {

using Syllables = std::vector<int>;

// A stream as ids, with its utterance ends.
struct Stream {
  // Given in the order heard.
  Syllables syllables;
  // Each end is the index just past an utterance's last syllable; the ends rise and the last one
  // equals syllables.size().
  std::vector<size_t> ends;
};
std::string spelled(const Syllables& syllables) {
  std::string text;
  for (int s : syllables) text += static_cast<char>('a' + s);
  return text;
}

// "sizes.txt" is the name the parser puts in its messages about the replayed sizes.
Parser replaying(const ParserParameters& parameters, std::vector<int> sizes) {
  return Parser(parameters, PerceptSizes::replayed(std::move(sizes), "sizes.txt"));
}

// The definition written out as plainly as possible: units in a map, every
// unit visited at every cycle. Weights are rounded once from their exact
// history, as the parser defines them.
class NaiveParser {
 public:
  explicit NaiveParser(const ParserParameters& p) : p_(p) {}

  // nextSize is shared across calls, so each utterance heard later takes up the sizes where the
  // previous one stopped. sizes.at throws if they run out. No cycle crosses an utterance end.
  void hear(const Stream& s, const std::vector<int>& sizes, size_t* nextSize, Percepts* percepts) {
    size_t position = 0;
    for (size_t end : s.ends) {
      while (position < end) {
        cycle(s.syllables, position, end, sizes.at((*nextSize)++), percepts);
      }
    }
  }

  // The map orders units by their syllables, and stable_sort keeps that order among equal weights.
  // The real parser's shaper is compared against this order element by element.
  std::vector<ParserUnit> shaper() const {
    std::vector<ParserUnit> out;
    for (const auto& entry : shaper_) out.push_back(ParserUnit{entry.first, weight(entry.second)});
    std::stable_sort(out.begin(), out.end(),
                     [](const ParserUnit& a, const ParserUnit& b) { return a.weight > b.weight; });
    return out;
  }
  bool forgotten(int s) const { return forgotten_.count(s) > 0; }

  // The final shaper's units over [begin, end).
  std::vector<size_t> perceive(const Syllables& syllables, size_t begin, size_t end) const {
    std::vector<size_t> ends;
    size_t position = begin;
    while (position < end) {
      position += longestShaping(syllables, position, end);
      ends.push_back(position);
    }
    return ends;
  }

 private:
  // Counts of events rather than a running weight. raised starts at 1 for the weight a unit has on
  // entering.
  struct Unit {
    long raised = 1, gained = 0, forgot = 0, interfered = 0;
  };

  // Each count-times-rate product is split into its rounded part and the fma remainder, so the
  // product is held exactly in two doubles; exactSum then rounds the whole history once. Example
  // at the published rates: 1 raise, 1 gain and 1 forgetting give 1 + 0.5 - 0.05 = 1.45.
  double weight(const Unit& u) const {
    std::vector<double> terms;
    auto add = [&terms](long count, double factor, double sign) {
      const double c = static_cast<double>(count);
      const double high = c * factor;
      terms.push_back(sign * high);
      terms.push_back(sign * std::fma(c, factor, -high));
    };
    add(u.raised, p_.newUnitWeight, 1);
    add(u.gained, p_.gain, 1);
    add(u.forgot, p_.forgetting, -1);
    add(u.interfered, p_.interference, -1);
    return exactSum(terms);
  }

  // The search starts at the longest unit's length, capped by what is left of the utterance, and
  // shortens from there. A unit shapes only when its weight is strictly above the threshold.
  // Returning 1 guarantees that every cycle moves forward.
  size_t longestShaping(const Syllables& syllables, size_t position, size_t end) const {
    size_t longest = 0;
    for (const auto& entry : shaper_) longest = std::max(longest, entry.first.size());
    for (size_t length = std::min(longest, end - position); length > 0; --length) {
      const Syllables run(syllables.begin() + position, syllables.begin() + position + length);
      const auto found = shaper_.find(run);
      if (found != shaper_.end() && weight(found->second) > p_.threshold) return length;
    }
    return 1;
  }

  void cycle(const Syllables& syllables, size_t& position, size_t end, int size,
             Percepts* percepts) {
    std::vector<Syllables> held;
    std::vector<bool> shapes;
    const size_t start = position;
    for (int k = 0; k < size && position < end; ++k) {
      const size_t length = longestShaping(syllables, position, end);
      const Syllables run(syllables.begin() + position, syllables.begin() + position + length);
      const auto found = shaper_.find(run);
      shapes.push_back(found != shaper_.end() && weight(found->second) > p_.threshold);
      held.push_back(run);
      position += length;
      percepts->unitEnds.push_back(position);
    }
    percepts->perceptEnds.push_back(position);

    // Changes are gathered apart from shaper_, so every test made during this cycle sees the
    // weights from before it.
    std::map<Syllables, Unit> change;  // additions: raised, gained, interfered
    std::set<Syllables> entering;
    // An unknown unit is queued to enter, unless it is a single syllable that has been forgotten.
    // A known unit gains when its weight is at least the threshold, so a tie gains without
    // shaping; below the threshold, it is raised by a new unit's weight.
    auto strengthen = [&](const Syllables& u) {
      const auto found = shaper_.find(u);
      if (found == shaper_.end()) {
        if (u.size() > 1 || !forgotten(u[0])) entering.insert(u);
        return;
      }
      Unit& c = change.emplace(u, Unit{0, 0, 0, 0}).first->second;
      if (weight(found->second) >= p_.threshold) {
        ++c.gained;
      } else {
        ++c.raised;
      }
    };
    for (const Syllables& u : held) strengthen(u);
    // A percept of a single unit is that unit, so it is strengthened only once.
    if (held.size() > 1) {
      strengthen(Syllables(syllables.begin() + start, syllables.begin() + position));
    }
    // Only units that shaped interfere. Each other unit loses once per occurrence, in it, of each
    // syllable of the shaping unit: a against aba counts 2. Other units of the same percept lose
    // too. Units entering in this cycle are not yet in shaper_ and lose nothing.
    for (size_t k = 0; k < held.size(); ++k) {
      if (!shapes[k]) continue;
      for (const auto& entry : shaper_) {
        if (entry.first == held[k]) continue;
        long shared = 0;
        for (int s : held[k]) shared += std::count(entry.first.begin(), entry.first.end(), s);
        change.emplace(entry.first, Unit{0, 0, 0, 0}).first->second.interfered += shared;
      }
    }
    // Every existing unit forgets once per cycle. Entering units are added after this, so they
    // start at exactly one new-unit weight.
    for (auto& entry : shaper_) {
      ++entry.second.forgot;
      const auto c = change.find(entry.first);
      if (c == change.end()) continue;
      entry.second.raised += c->second.raised;
      entry.second.gained += c->second.gained;
      entry.second.interfered += c->second.interfered;
    }
    for (const Syllables& u : entering) shaper_[u] = Unit();
    // Units at or below 0 are removed. A removed single syllable is recorded as forgotten for
    // good, while longer units can enter again afresh.
    for (auto it = shaper_.begin(); it != shaper_.end();) {
      if (weight(it->second) > 0) {
        ++it;
        continue;
      }
      if (it->first.size() == 1) forgotten_.insert(it->first[0]);
      it = shaper_.erase(it);
    }
  }

  ParserParameters p_;
  std::map<Syllables, Unit> shaper_;
  std::set<int> forgotten_;
};

TEST(ParserTest, SameAsNaiveOnRandomStreams) {
  // Rates that make units die and come back (forgetting 0.3), published and
  // corpus rates (near ties, decided exactly), dyadic rates (exact ties), a
  // threshold below 0; streams of 2 to 6 syllables, a few of 30; heard at
  // once or an utterance at a time, compared after each.
  const double thresholds[] = {1.0, 0.5, 1.5, -0.25, 2.0};
  const double gains[] = {0.5, 0.25, 0.1, 0.0};
  const double newWeights[] = {1.0, 0.5, 2.0};
  const double forgettings[] = {0.05, 0.3, 0.0, 0.0001, 0.125};
  const double interferences[] = {0.005, 0.1, 0.0, 0.00001, 0.125};
  Random random(2024);
  // sizeof works here because options binds to an array by reference, so it gives the element
  // count.
  auto pick = [&random](const auto& options) {
    return options[random.below(sizeof(options) / sizeof(options[0]))];
  };
  for (int trial = 0; trial < 400; ++trial) {
    ParserParameters p;
    p.threshold = pick(thresholds);
    p.gain = pick(gains);
    p.newUnitWeight = pick(newWeights);
    p.forgetting = pick(forgettings);
    p.interference = pick(interferences);
    // Every 50th trial, a longer stream of more syllables: hundreds of units,
    // swept several times.
    const bool large = trial % 50 == 0;
    // The inventory is 2 to 6 syllables, or 30 on every 50th trial, whose stream is 3000 syllables
    // long.
    const int inventory = large ? 30 : 2 + static_cast<int>(random.below(5));
    Stream s;
    const size_t length = large ? 3000 : 20 + random.below(300);
    for (size_t i = 0; i < length; ++i) {
      s.syllables.push_back(static_cast<int>(random.below(static_cast<uint64_t>(inventory))));
      // Each syllable ends an utterance with chance 1/8, and the last one always does, so the ends
      // cover the whole stream.
      if (i + 1 == length || random.below(8) == 0) s.ends.push_back(i + 1);
    }
    std::vector<int> sizes;
    // One size per syllable is always enough, since each cycle consumes at least one syllable.
    for (size_t i = 0; i < length; ++i) sizes.push_back(1 + static_cast<int>(random.below(4)));
    const bool whole = random.below(2) == 0;
    const std::string where = "trial " + std::to_string(trial);

    Parser parser = replaying(p, sizes);
    NaiveParser naive(p);
    Percepts percepts, naivePercepts;
    size_t nextSize = 0;
    size_t start = 0;
    for (size_t u = 0; u < s.ends.size(); ++u) {
      // Whole trials skip every utterance but the last, then hear the entire stream in one call.
      if (whole && u + 1 < s.ends.size()) continue;
      Stream part;
      const size_t from = whole ? 0 : start;
      part.syllables.assign(s.syllables.begin() + from, s.syllables.begin() + s.ends[u]);
      // Ends are made relative to the start of the part being heard.
      for (size_t v = whole ? 0 : u; v <= u; ++v) part.ends.push_back(s.ends[v] - from);
      parser.hear(part.syllables, part.ends, &percepts);
      naive.hear(part, sizes, &nextSize, &naivePercepts);
      start = s.ends[u];
      const std::vector<ParserUnit> got = parser.shaper();
      const std::vector<ParserUnit> want = naive.shaper();
      ASSERT_EQ(got.size(), want.size()) << where << " utterance " << u;
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].syllables, want[i].syllables) << where << " utterance " << u;
        // Weights must match exactly, not within a tolerance, since both sides round each weight
        // once from the same history.
        ASSERT_EQ(got[i].weight, want[i].weight) << where << " " << spelled(got[i].syllables);
      }
    }
    ASSERT_EQ(percepts.unitEnds, naivePercepts.unitEnds) << where;
    ASSERT_EQ(percepts.perceptEnds, naivePercepts.perceptEnds) << where;
    for (int syllable = 0; syllable < inventory; ++syllable) {
      EXPECT_EQ(parser.forgotten(syllable), naive.forgotten(syllable)) << where;
    }
    // Each utterance of the stream is perceived again with the final shaper, over its own range.
    for (size_t u = 0; u < s.ends.size(); ++u) {
      const size_t begin = u == 0 ? 0 : s.ends[u - 1];
      std::vector<size_t> ends;
      parser.perceive(s.syllables, begin, s.ends[u], &ends);
      ASSERT_EQ(ends, naive.perceive(s.syllables, begin, s.ends[u])) << where;
    }
  }
}

}  // namespace
