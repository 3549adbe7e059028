/*
 * Turns simulated learners' scores for a word and its foil into predicted accuracies under a
 * choice rule (temperature tau, lapse epsilon), reads a tab-separated participant table, and
 * scores people's right-answer counts as a binomial mixture over a condition's learners.
 * ChoiceLikelihood does the costly preparation once: each learner's log-odds are merged and its
 * people are grouped into blocks by trial count. After that, meanQ (which depends only on tau) and
 * experimentCurve (which depends only on epsilon) can be called many times. fitChoiceRule searches
 * a grid, then refines with Brent's method over log10 tau and Newton's method over epsilon;
 * fitModel adds leave-one-experiment-out fits. referenceFits gives fixed-accuracy baselines, and
 * describeAgreement bootstraps r and RMSE between condition means.
 */
#include "research/experiments/likelihood.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "research/core/errors.h"
#include "research/core/input.h"
#include "research/core/lines.h"
#include "research/core/numbers.h"
#include "research/core/random.h"
#include "research/experiments/agreement.h"

namespace {

// Used in range checks, and -kInf stands for the log of a zero probability throughout the
// likelihood code.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Marks values that have no meaning: a held-out score with a single experiment, or the accuracy of
// a condition without trials.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 1 / (1 + e^-x) without overflow: the exponential is of -|x|. Above 40,
// 1 + e^-x rounds to 1: the exponential is skipped, not the result changed.
double logistic(double x) {
  if (x > 40) return 1;
  if (x >= 0) return 1 / (1 + std::exp(-x));
  // For negative x, exp(x) lies in (0, 1), so no overflow can occur; e / (1 + e) is the same
  // quantity as 1 / (1 + e^-x), without computing e^-x, which would overflow at, say, x = -1000.
  const double e = std::exp(x);
  return e / (1 + e);
}

// Never above 1 in practice (meanQ <= 1); the bound keeps 1 - a >= 0.
double accuracyOf(double meanQ, double epsilon) {
  // Epsilon mixes q with a coin at 1/2: epsilon 0 gives q, and epsilon 1 gives 0.5 whatever q is.
  // Example: q = 0.8, epsilon = 0.2 gives 0.1 + 0.64 = 0.74.
  return std::min(1.0, epsilon / 2 + (1 - epsilon) * meanQ);
}

// A learner's distinct log-odds, increasing, and how many trials have each.
void mergedOdds(const SimulatedLearner& learner, std::vector<double>* odds,
                std::vector<double>* counts) {
  // Rejecting an empty learner here means meanQOf never divides by zero trials.
  if (learner.trials.empty()) throw std::invalid_argument("a simulated learner without a trial");
  std::vector<double> z;
  z.reserve(learner.trials.size());
  for (const ScoredTrial& trial : learner.trials) {
    z.push_back(choiceLogOdds(trial.word, trial.foil, learner.kind));
  }
  // Sorting makes equal log-odds adjacent, so each run collapses into one entry with its count.
  // Example: z = {1.5, 0, 0} gives odds {0, 1.5} and counts {2, 1}. The vectors are appended to,
  // not cleared: ChoiceLikelihood concatenates all learners into one array, and a learner's last
  // entry is the back because its first z is always pushed.
  std::sort(z.begin(), z.end());
  for (size_t i = 0; i < z.size(); ++i) {
    if (i > 0 && z[i] == z[i - 1]) {
      counts->back() += 1;
    } else {
      odds->push_back(z[i]);
      counts->push_back(1);
    }
  }
}

// q at tau from the log-odds z: z times 1 / tau (a product is cheaper than
// a quotient, and every q of this file is computed so), or z / tau where
// 1 / tau overflows.
double qAt(double z, double tau, double inverse) {
  // inverse is infinite only for a tau below about 1 / DBL_MAX, which checkChoiceRule allows.
  // There z * inverse would give NaN at z = 0, while z / tau gives 0 and so q = 0.5.
  return logistic(std::isfinite(inverse) ? z * inverse : z / tau);
}

// Each distinct log-odds is weighted by how many trials share it. The counts add up to trials, so
// the result is the mean q over all the learner's trials, computed with one logistic per distinct
// value.
double meanQOf(const double* odds, const double* counts, size_t n, double trials, double tau) {
  const double inverse = 1 / tau;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += counts[i] * qAt(odds[i], tau, inverse);
  return sum / trials;
}

}  // namespace

void checkChoiceRule(const ChoiceRule& rule) {
  // The conditions are written negated so that NaN fails them and throws; infinity is rejected as
  // well.
  if (!(rule.tau > 0 && rule.tau < kInf)) {
    throw std::invalid_argument("tau must be a positive number, not " + exactNumber(rule.tau));
  }
  if (!(rule.epsilon >= 0 && rule.epsilon <= 1)) {
    throw std::invalid_argument("epsilon must lie in [0, 1], not " + exactNumber(rule.epsilon));
  }
}

// Returns the log-odds of choosing the word over the foil. With kBits the scores are in bits, and
// ln 2 × (foil - word) favours the lower word score. Otherwise the scores are positive and ln(word
// / foil) favours the higher one.
double choiceLogOdds(double word, double foil, ScoreKind kind) {
  if (std::isnan(word) || std::isnan(foil)) throw std::invalid_argument("a score that is NaN");
  // Returning early on equal scores gives exactly 0 and also covers two equal infinities or two
  // zeros, where inf - inf or 0 / 0 would be NaN.
  if (word == foil) return 0;
  if (kind == ScoreKind::kBits) return std::log(2.0) * (foil - word);
  // Zero is allowed: with word 0 and foil 3, the ratio is 0, which is not normal, so the result is
  // log(0) - log(3) = -inf.
  if (word < 0 || foil < 0) {
    throw std::invalid_argument("a negative score (" + exactNumber(word < 0 ? word : foil) +
                                ") where scores are positive");
  }
  // The log of the ratio is exact to an ulp where the ratio is a normal
  // number; a difference of logs of tiny scores loses digits.
  const double ratio = word / foil;
  return std::isnormal(ratio) ? std::log(ratio) : std::log(word) - std::log(foil);
}

// Checks the rule on every call, then applies the logistic at 1 / tau and the epsilon mix to one
// pair of scores.
double choiceProbability(double word, double foil, ScoreKind kind, const ChoiceRule& rule) {
  checkChoiceRule(rule);
  return accuracyOf(qAt(choiceLogOdds(word, foil, kind), rule.tau, 1 / rule.tau), rule.epsilon);
}

// accuracyOf is linear in q below its cap, so the accuracy at the learner's mean q equals the mean
// of the per-trial accuracies.
double expectedAccuracy(const SimulatedLearner& learner, const ChoiceRule& rule) {
  checkChoiceRule(rule);
  std::vector<double> odds, counts;
  mergedOdds(learner, &odds, &counts);
  const double q = meanQOf(odds.data(), counts.data(), odds.size(),
                           static_cast<double>(learner.trials.size()), rule.tau);
  return accuracyOf(q, rule.epsilon);
}

// ---- People ----------------------------------------------------------------

namespace {

// The order of these names must match the Column enum, which indexes them. A header may list them
// in any order.
const char* const kColumns[] = {"experiment",   "condition",   "participant",  "trials",
                                "correct",      "trials_2syl", "correct_2syl", "trials_3syl",
                                "correct_3syl", "trials_4syl", "correct_4syl", "kept"};
// kColumnCount is the number of required columns and sizes TableReader's position array.
enum Column {
  kExperiment,
  kCondition,
  kParticipant,
  kTrials,
  kCorrect,
  kTrials2,
  kCorrect2,
  kTrials3,
  kCorrect3,
  kTrials4,
  kCorrect4,
  kKept,
  kColumnCount
};

// n tabs always give n + 1 fields, empty ones included. Example: "a\t\tb" gives {"a", "", "b"},
// and "" gives one empty field.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Parses one table. header must run before any row, because row reads fields through position_.
// line_ and fields_ hold the current row so that fault can report its line and column. lines_
// holds every key seen so far, so duplicates are caught across the whole table.
class TableReader {
 public:
  explicit TableReader(const std::string& name) : name_(name) {}

  // Columns with unknown names are allowed and ignored, but every row must have as many fields as
  // the header. A repeated unknown name is accepted; a repeated required name throws, reported
  // with 1-based positions.
  void header(const std::string& line, int number) {
    const std::vector<std::string> names = splitTabs(line);
    width_ = names.size();
    // -1 marks a required column that has not been found yet; any -1 left after the scan throws
    // below.
    position_.fill(-1);
    for (size_t i = 0; i < names.size(); ++i) {
      for (int c = 0; c < kColumnCount; ++c) {
        if (names[i] != kColumns[c]) continue;
        if (position_[c] >= 0) {
          throw InputError(name_, number,
                           "column " + std::to_string(i + 1) + ": \"" + names[i] +
                               "\" is also column " + std::to_string(position_[c] + 1));
        }
        position_[c] = static_cast<int>(i);
      }
    }
    for (int c = 0; c < kColumnCount; ++c) {
      if (position_[c] < 0) {
        throw InputError(name_, number,
                         std::string("no column \"") + kColumns[c] +
                             "\" in the header (a participant table names experiment, condition, "
                             "participant, trials, correct, trials_2syl ... correct_4syl, kept)");
      }
    }
  }

  Participant row(const std::string& line, int number) {
    // Set before any check, so that fault reports this row's line.
    line_ = number;
    fields_ = splitTabs(line);
    if (fields_.size() != width_) {
      throw InputError(name_, number,
                       std::to_string(fields_.size()) + " fields where the header has " +
                           std::to_string(width_));
    }
    Participant p;
    p.experiment = name(kExperiment);
    p.condition = name(kCondition);
    p.number = count(kParticipant);
    if (p.number < 1) fault(kParticipant, "a participant is numbered from 1");
    p.trials = count(kTrials);
    if (p.trials < 1) fault(kTrials, "a participant answers at least one trial");
    p.correct = count(kCorrect);
    if (p.correct > p.trials) {
      fault(kCorrect, "more right answers (" + std::to_string(p.correct) + ") than trials (" +
                          std::to_string(p.trials) + ")");
    }
    long trialsByLength = 0, correctByLength = 0;
    // The three lengths of 2, 3 and 4 syllables sit in alternating trials/correct columns, so
    // kTrials2 + 2l steps through kTrials2, kTrials3 and kTrials4. Example: l = 1 gives kTrials3
    // and kCorrect3.
    for (int l = 0; l < 3; ++l) {
      const int trialsColumn = kTrials2 + 2 * l, correctColumn = kCorrect2 + 2 * l;
      p.trialsByLength[l] = count(trialsColumn);
      p.correctByLength[l] = count(correctColumn);
      if (p.correctByLength[l] > p.trialsByLength[l]) {
        fault(correctColumn, "more right answers (" + std::to_string(p.correctByLength[l]) +
                                 ") than trials (" + std::to_string(p.trialsByLength[l]) + ")");
      }
      trialsByLength += p.trialsByLength[l];
      correctByLength += p.correctByLength[l];
    }
    // The by-length counts may add up to less than the totals, since trials of other lengths are
    // allowed, but never to more.
    if (trialsByLength > p.trials) {
      fault(kTrials4, "the trials by length add up to " + std::to_string(trialsByLength) +
                          ", more than trials (" + std::to_string(p.trials) + ")");
    }
    if (correctByLength > p.correct) {
      fault(kCorrect4, "the right answers by length add up to " + std::to_string(correctByLength) +
                           ", more than correct (" + std::to_string(p.correct) + ")");
    }
    // Right answers outside the three lengths must fit the trials outside them. Example: 10 trials
    // and 8 by length leave 2; correct 5 with 2 by length leaves 3, which is more than 2, so the
    // row is rejected.
    if (p.correct - correctByLength > p.trials - trialsByLength) {
      fault(kCorrect, "more right answers outside the lengths (" +
                          std::to_string(p.correct - correctByLength) + ") than trials (" +
                          std::to_string(p.trials - trialsByLength) + ")");
    }
    const std::string& kept = field(kKept);
    // Only the exact strings "0" and "1" are accepted, so " 1" or "true" is rejected.
    if (kept != "0" && kept != "1") fault(kKept, "\"" + kept + "\" is neither 0 nor 1");
    p.kept = kept == "1";
    const auto key = std::make_tuple(p.experiment, p.condition, p.number);
    // emplace keeps the first line number for a key, so at->second names the earlier row when the
    // same experiment, condition and participant repeat.
    const auto [at, fresh] = lines_.emplace(key, number);
    if (!fresh) {
      fault(kParticipant, "participant " + std::to_string(p.number) + " of " + p.experiment + " " +
                              p.condition + " is also on line " + std::to_string(at->second));
    }
    return p;
  }

 private:
  const std::string& field(int column) const { return fields_[position_[column]]; }

  // Positions are reported 1-based, together with the column's required name, and the error
  // carries the line of the current row.
  [[noreturn]] void fault(int column, const std::string& message) const {
    throw InputError(name_, line_,
                     "column " + std::to_string(position_[column] + 1) + " (" + kColumns[column] +
                         "): " + message);
  }

  // Rejects an empty value or any character for which isBlank holds, so names can be compared
  // exactly in keptAnswers.
  std::string name(int column) const {
    const std::string& value = field(column);
    if (value.empty()) fault(column, "empty");
    if (std::any_of(value.begin(), value.end(), isBlank)) {
      fault(column, "a blank in \"" + value + "\"");
    }
    return value;
  }

  long count(int column) const {
    const std::string& value = field(column);
    // Only decimal digits pass, at most 15 of them: signs, decimal points, blanks and empty values
    // are rejected before stol parses.
    const bool digits =
        !value.empty() && value.size() <= 15 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits) fault(column, "\"" + value + "\" is not a whole number (at most 15 digits)");
    return std::stol(value);
  }

  std::string name_;
  size_t width_ = 0;
  std::array<int, kColumnCount> position_{};
  int line_ = 0;
  std::vector<std::string> fields_;
  std::map<std::tuple<std::string, std::string, long>, int> lines_;
};

}  // namespace

std::vector<Participant> parseParticipants(const std::string& text, const std::string& name) {
  TableReader reader(name);
  std::vector<Participant> table;
  bool headed = false;
  forEachLine(text, [&](std::string line, int number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    if (!headed) {
      reader.header(line, number);
      headed = true;
    } else {
      table.push_back(reader.row(line, number));
    }
  });
  if (!headed) throw InputError(name, 0, "empty: no header, no participant");
  if (table.empty()) throw InputError(name, 0, "a header and no participant");
  return table;
}

std::vector<Participant> readParticipants(const std::string& path) {
  return parseParticipants(readInput(path), inputName(path));
}

// Collects only the rows marked kept whose experiment and condition match exactly, in table order,
// as (trials, correct). The result may be empty.
std::vector<Answers> keptAnswers(const std::vector<Participant>& table,
                                 const std::string& experiment, const std::string& condition) {
  std::vector<Answers> answers;
  for (const Participant& p : table) {
    if (p.kept && p.experiment == experiment && p.condition == condition) {
      answers.push_back({p.trials, p.correct});
    }
  }
  return answers;
}

// ---- Likelihood ------------------------------------------------------------
//
// The people of a condition are grouped by (n, k), and the groups of one n
// form a block, which reads the binomial probabilities B_j(k) of every
// learner j at the block's k from one walk: B_j at its mode (at least
// 1 / (n + 1), so it cannot underflow), then the ratios to its neighbours,
// no exponential or logarithm per (person, learner). A group whose mixture
// sum_j B_j(k) falls below 1e-280 (or n above 1000, where C(n, k) overflows)
// is summed again by log-sum-exp, which is exact there too.

namespace {

// Above 1000 trials, tableOf builds no table, the walk is skipped, and every group of that n is
// summed by exactGroup.
constexpr long kLargestTable = 1000;
constexpr double kSmallestSum = 1e-280;
// Slot value for a k within a block's range that no group has.
constexpr size_t kNoGroup = static_cast<size_t>(-1);

// ln C(n, k) as a sum of ln((n - m + i) / i), m = min(k, n - k): a few ulps
// at an experiment's counts (glibc's lgamma writes a global, and fits run on
// threads); lgamma's own rounding beyond.
double logChoose(long n, long k) {
  // Uses C(n, k) = C(n, n - k) to keep the loop at m terms. Example: n = 5, k = 3 gives m = 2 and
  // ln(4 / 1) + ln(5 / 2) = ln 10 = ln C(5, 3). Beyond 4096 terms, lgamma is used instead.
  const long m = std::min(k, n - k);
  if (m > 4096) {
    return std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(k) + 1) -
           std::lgamma(static_cast<double>(n - k) + 1);
  }
  double sum = 0;
  for (long i = 1; i <= m; ++i) sum += std::log(static_cast<double>(n - m + i) / i);
  return sum;
}

// k ln(x), 0 when k is 0 (so 0^0 = 1 for an accuracy of 0 or 1).
double times(long k, double logValue) { return k == 0 ? 0 : static_cast<double>(k) * logValue; }

// Binary exponentiation, about log2 k squarings. Example: x^5 has k = 5, which is odd, so result =
// x; x becomes x², k = 2; x becomes x⁴, k = 1, so result = x · x⁴. For k ≤ 0 it returns 1.
double power(double x, long k) {
  double result = 1;
  while (k > 0) {
    if (k & 1) result *= x;
    x *= x;
    k >>= 1;
  }
  return result;
}

void checkAnswers(const Answers& person) {
  // A person needs at least one trial and between 0 and trials right answers.
  if (person.trials < 1 || person.correct < 0 || person.correct > person.trials) {
    throw std::invalid_argument("a person with " + std::to_string(person.correct) +
                                " right answers out of " + std::to_string(person.trials) +
                                " trials");
  }
}

void checkAccuracy(double a) {
  // Negated so that NaN is rejected as well.
  if (!(a >= 0 && a <= 1)) throw std::invalid_argument("an accuracy of " + exactNumber(a));
}

// One distinct (trials, correct) pair with the number of people who share it. Its ln C(n, k) is
// kept for exactGroup.
struct Group {
  long trials, correct, count;
  double logChoose;
};

// For n trials: C(n, k), and B(k + 1) / B(k) = up[k] a / (1 - a),
// B(k - 1) / B(k) = down[k] (1 - a) / a. Empty above kLargestTable.
struct Table {
  std::vector<double> choose, up, down;
};

// C(n, k) comes from the recurrence C(n, k + 1) = C(n, k)(n - k)/(k + 1). up[k] is C(n, k +
// 1)/C(n, k) and down[k] is C(n, k - 1)/C(n, k). Example: n = 4 gives choose 1, 4, 6, 4, 1, and
// up[1] = 3/2 turns 4 into 6. up[n] and down[0] are 0.
Table tableOf(long n) {
  Table table;
  if (n > kLargestTable) return table;
  table.choose.resize(n + 1);
  table.up.resize(n + 1);
  table.down.resize(n + 1);
  double choose = 1;
  for (long k = 0; k <= n; ++k) {
    table.choose[k] = choose;
    table.up[k] = static_cast<double>(n - k) / static_cast<double>(k + 1);
    table.down[k] = static_cast<double>(k) / static_cast<double>(n - k + 1);
    choose = choose * static_cast<double>(n - k) / static_cast<double>(k + 1);
  }
  return table;
}

// The groups of one n in a condition, the k they span and, for each k from
// low to high, its group (an index into the groups) or kNoGroup.
struct Block {
  // low and high are the smallest and largest k among the block's groups. table indexes
  // People::tables. The groups are [groupBegin, groupEnd), and slots from slotBegin hold one entry
  // per k in [low, high].
  long trials, low, high;
  size_t table, groupBegin, groupEnd, slotBegin;
};

// A condition's people, prepared: groups sorted by (n, k), their blocks, the
// slots of the blocks and the tables (shared between conditions).
struct People {
  std::vector<Group> groups;
  std::vector<Block> blocks;
  std::vector<size_t> slots;
  std::vector<Table> tables;
  // Maps a trial count to its table, so each n's table is built once, even across conditions.
  std::map<long, size_t> tableOfTrials;

  // Appends a condition's people; returns its [first, last) block.
  std::pair<size_t, size_t> add(const std::vector<Answers>& people) {
    // The map orders keys by (n, k), so the keys of one n come out consecutive with k increasing,
    // which lets each block be contiguous and its slots grow upward. Equal pairs are merged into a
    // count.
    std::map<std::pair<long, long>, long> counts;
    for (const Answers& person : people) {
      checkAnswers(person);
      ++counts[{person.trials, person.correct}];
    }
    const size_t first = blocks.size();
    for (const auto& [key, count] : counts) {
      const auto [n, k] = key;
      // A new block starts on this condition's first key or when n changes, so a block never spans
      // two conditions even when both share an n.
      if (blocks.size() == first || blocks.back().trials != n) {
        auto [at, fresh] = tableOfTrials.emplace(n, tables.size());
        if (fresh) tables.push_back(tableOf(n));
        blocks.push_back({n, k, k, at->second, groups.size(), groups.size(), slots.size()});
      }
      Block& block = blocks.back();
      block.high = k;
      // This block's slots are the last in the vector. Resizing fills the gap since the previous k
      // with kNoGroup, and the new last slot takes this group. Example: with low 3, adding k = 6
      // after k = 3 gives [g0, none, none, g1].
      slots.resize(block.slotBegin + static_cast<size_t>(k - block.low) + 1, kNoGroup);
      slots.back() = groups.size();
      groups.push_back({n, k, count, logChoose(n, k)});
      block.groupEnd = groups.size();
    }
    return {first, blocks.size()};
  }
};

// A group's sums over the learners: of B_j(k), and, for the derivatives,
// of B_j (d ln B_j / d a) (da_j / d epsilon) and of B_j (d2 B_j / d a2 / B_j)
// (da_j / d epsilon)^2.
struct Sums {
  std::vector<double> sum, first, second;
};

void addDerivatives(const Group& g, double b, double a, double slope, double* first,
                    double* second) {
  // s is d ln B / da = k/a - w/(1 - a), and h is B''/B = s² + d² ln B / da². Since a is linear in
  // epsilon, the chain rule needs only slope and slope². The k = 0 or w = 0 guards keep a = 0 or a
  // = 1 from dividing by zero.
  const double k = static_cast<double>(g.correct), w = static_cast<double>(g.trials - g.correct);
  const double right = g.correct > 0 ? k / a : 0, wrong = g.trials > g.correct ? w / (1 - a) : 0;
  const double s = right - wrong;
  const double h =
      s * s - (g.correct > 0 ? right / a : 0) - (g.trials > g.correct ? wrong / (1 - a) : 0);
  *first += b * s * slope;
  *second += b * h * slope * slope;
}

// Group g's log of sum_j B_j(k), and the derivatives of the log, by
// log-sum-exp over the learners.
void exactGroup(const Group& g, const double* a, const double* slopes, size_t learners,
                double* logSum, double* first, double* second) {
  // terms[j] is ln B_j(k). Dividing every B_j by exp(top) makes the largest equal 1, so the sum is
  // at least 1 and its log is finite even where every B_j underflows.
  std::vector<double> terms(learners);
  double top = -kInf;
  for (size_t j = 0; j < learners; ++j) {
    terms[j] = g.logChoose + times(g.correct, std::log(a[j])) +
               times(g.trials - g.correct, std::log1p(-a[j]));
    top = std::max(top, terms[j]);
  }
  *first = *second = 0;
  // top is -inf only when every learner gives probability 0, for example accuracy 0 with k > 0;
  // the group's log is then -inf and its derivatives 0.
  if (top == -kInf) {
    *logSum = -kInf;
    return;
  }
  double sum = 0, d1 = 0, d2 = 0;
  for (size_t j = 0; j < learners; ++j) {
    const double b = std::exp(terms[j] - top);
    sum += b;
    // A learner with b = 0 adds nothing and is skipped, so k / a at a = 0 cannot turn 0 × inf into
    // NaN. The scale exp(-top) cancels in d1 / sum and d2 / sum.
    if (slopes && b > 0) addDerivatives(g, b, a[j], slopes[j], &d1, &d2);
  }
  *logSum = top + std::log(sum);
  if (slopes) {
    *first = d1 / sum;
    *second = d2 / sum - *first * *first;
  }
}

// Every learner's walk over a block's k, adding B_j(k) to the sums of the
// groups it meets.
template <bool kDerivatives>
void walkLearners(const People& people, const Block& block, const double* a, const double* slopes,
                  size_t learners, Sums* sums) {
  // Slots are indexed by k - low. The template flag removes the derivative work at compile time
  // from the value-only path.
  const Table& table = people.tables[block.table];
  const size_t* slots = people.slots.data() + block.slotBegin;
  const long n = block.trials, low = block.low, high = block.high;
  double* sum = sums->sum.data();
  for (size_t j = 0; j < learners; ++j) {
    const double aj = a[j];
    const auto add = [&](long k, double b) {
      const size_t g = slots[k - low];
      if (g == kNoGroup) return;
      sum[g - block.groupBegin] += b;
      if (kDerivatives) {
        addDerivatives(people.groups[g], b, aj, slopes[j], &sums->first[g - block.groupBegin],
                       &sums->second[g - block.groupBegin]);
      }
    };
    // An accuracy of 0 or 1 puts all its mass on k = 0 or k = n, with B = 1 there. The ratio walk
    // would divide by zero.
    if (aj == 0 || aj == 1) {
      const long k = aj == 0 ? 0 : n;
      if (k >= low && k <= high) add(k, 1);
      continue;
    }
    const double rest = 1 - aj;
    // floor((n + 1)a) is a mode of the binomial. Example: n = 10, a = 0.7 gives 7. The min guards
    // against rounding past n.
    const long mode = std::min(n, static_cast<long>(static_cast<double>(n + 1) * aj));
    const double atMode = table.choose[mode] * power(aj, mode) * power(rest, n - mode);
    const double up = aj / rest, down = rest / aj;
    double b = atMode;
    // Walks up from the mode, multiplying by B(k + 1)/B(k), and adds only from low on, since the
    // mode may lie below the block. Past the mode B decreases, so once it underflows to 0 every
    // later term would be 0 too. Example: n = 10, a = 0.7 gives B(8) = B(7) · (3/8) · (7/3).
    for (long k = mode; k <= high; ++k) {
      if (k >= low) add(k, b);
      if (k == high) break;
      b *= table.up[k] * up;
      if (b == 0) break;
    }
    b = atMode;
    // Multiplies before decrementing so the mode is not added twice. It adds only at or below high
    // and stops at low; if the mode is at or below low, nothing runs.
    for (long k = mode; k > low;) {
      b *= table.down[k] * down;
      --k;
      if (b == 0) break;
      if (k <= high) add(k, b);
    }
  }
}

// ln L of a condition's people, and its first and second derivatives in
// epsilon when slopes (da_j / d epsilon) are given.
using Curve = ChoiceLikelihood::Curve;

// Each person's probability is the mean over the J learners of B_j(k), so a group adds count × (ln
// sum_j B_j - ln J). With slopes it also adds the first and second derivatives of that log in
// epsilon, as S'/S and S''/S - (S'/S)².
Curve conditionCurve(const People& people, size_t blockBegin, size_t blockEnd, const double* a,
                     const double* slopes, size_t learners) {
  Curve curve;
  if (blockBegin == blockEnd) return curve;
  const bool derivatives = slopes != nullptr;
  const double logLearners = std::log(static_cast<double>(learners));
  Sums sums;
  for (size_t bi = blockBegin; bi < blockEnd; ++bi) {
    const Block& block = people.blocks[bi];
    const size_t groups = block.groupEnd - block.groupBegin;
    // The vectors are reused across blocks; assign resizes and zeroes them for this block's
    // groups.
    sums.sum.assign(groups, 0);
    sums.first.assign(derivatives ? groups : 0, 0);
    sums.second.assign(derivatives ? groups : 0, 0);
    // An empty table (n above kLargestTable) leaves every sum at 0, which sends each group to
    // exactGroup below.
    if (!people.tables[block.table].choose.empty()) {
      if (derivatives) {
        walkLearners<true>(people, block, a, slopes, learners, &sums);
      } else {
        walkLearners<false>(people, block, a, slopes, learners, &sums);
      }
    }
    for (size_t g = block.groupBegin; g < block.groupEnd; ++g) {
      const Group& group = people.groups[g];
      const size_t i = g - block.groupBegin;
      double logSum, first = 0, second = 0;
      // The walk stops once its terms underflow, so a small sum may have lost learners. Below
      // 1e-280 the group is summed again in logs.
      if (sums.sum[i] >= kSmallestSum) {
        logSum = std::log(sums.sum[i]);
        if (derivatives) {
          first = sums.first[i] / sums.sum[i];
          second = sums.second[i] / sums.sum[i] - first * first;
        }
      } else {
        exactGroup(group, a, slopes, learners, &logSum, &first, &second);
      }
      const double count = static_cast<double>(group.count);
      curve.value += count * (logSum - logLearners);
      curve.slope += count * first;
      curve.curvature += count * second;
    }
  }
  return curve;
}

}  // namespace

// One condition holding one person, with one accuracy per learner.
double personLogLikelihood(const Answers& person, const std::vector<double>& accuracies) {
  return logLikelihoodOfAccuracies({accuracies}, {{person}});
}

// accuracies[c] has one accuracy per learner of condition c. A condition with no people adds 0
// even without accuracies; people with no accuracies throw. Every accuracy must lie in [0, 1].
double logLikelihoodOfAccuracies(const std::vector<std::vector<double>>& accuracies,
                                 const std::vector<std::vector<Answers>>& people) {
  if (accuracies.size() != people.size()) {
    throw std::invalid_argument("accuracies for " + std::to_string(accuracies.size()) +
                                " conditions, people for " + std::to_string(people.size()));
  }
  People prepared;
  double sum = 0;
  for (size_t c = 0; c < people.size(); ++c) {
    const auto [begin, end] = prepared.add(people[c]);
    if (begin != end && accuracies[c].empty()) {
      throw std::invalid_argument("people and no simulated learner");
    }
    for (double a : accuracies[c]) checkAccuracy(a);
    sum += conditionCurve(prepared, begin, end, accuracies[c].data(), nullptr, accuracies[c].size())
               .value;
  }
  return sum;
}

struct ChoiceLikelihood::Prepared {
  People people;
};

// Learners are numbered across all experiments and conditions in order. Learner j's merged odds
// span [oddsBegin_[j], oddsBegin_[j + 1]) (hence the leading 0) and trials_[j] holds its trial
// count. Each condition records its learner range and block range, and the final conditionBegin_
// entry lets experiment e span [conditionBegin_[e], conditionBegin_[e + 1]). Errors are prefixed
// with the experiment and condition names.
ChoiceLikelihood::ChoiceLikelihood(const std::vector<ExperimentData>& experiments)
    : prepared_(std::make_shared<Prepared>()) {
  if (experiments.empty()) throw std::invalid_argument("no experiment to fit");
  oddsBegin_.push_back(0);
  for (const ExperimentData& experiment : experiments) {
    experimentNames_.push_back(experiment.name);
    conditionBegin_.push_back(conditions_.size());
    long people = 0;
    for (const ConditionData& condition : experiment.conditions) {
      const std::string where = experiment.name + " " + condition.name + ": ";
      Condition entry;
      entry.learnerBegin = trials_.size();
      try {
        for (const SimulatedLearner& learner : condition.learners) {
          mergedOdds(learner, &odds_, &oddsCount_);
          oddsBegin_.push_back(odds_.size());
          trials_.push_back(static_cast<double>(learner.trials.size()));
        }
        std::tie(entry.blockBegin, entry.blockEnd) = prepared_->people.add(condition.people);
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(where + e.what());
      }
      entry.learnerEnd = trials_.size();
      if (entry.blockEnd > entry.blockBegin && entry.learnerEnd == entry.learnerBegin) {
        throw std::invalid_argument(where + "people and no simulated learner");
      }
      // Counts every person given for the condition, per experiment, for the criteria's ln N.
      people += static_cast<long>(condition.people.size());
      conditions_.push_back(entry);
    }
    participants_.push_back(people);
  }
  conditionBegin_.push_back(conditions_.size());
}

// The total number of people over all experiments.
long ChoiceLikelihood::participants() const {
  long sum = 0;
  for (long n : participants_) sum += n;
  return sum;
}

// One mean q per learner of experiment e, indexed from the experiment's first learner. Its
// learners are contiguous, so the range runs from the first condition's learnerBegin to the last
// condition's learnerEnd. The result depends only on tau, so callers reuse it for any epsilon.
std::vector<double> ChoiceLikelihood::meanQ(size_t e, double tau) const {
  if (conditionBegin_[e + 1] == conditionBegin_[e]) return {};
  const size_t begin = conditions_[conditionBegin_[e]].learnerBegin;
  const size_t end = conditions_[conditionBegin_[e + 1] - 1].learnerEnd;
  std::vector<double> q(end - begin);
  for (size_t j = begin; j < end; ++j) {
    q[j - begin] = meanQOf(odds_.data() + oddsBegin_[j], oddsCount_.data() + oddsBegin_[j],
                           oddsBegin_[j + 1] - oddsBegin_[j], trials_[j], tau);
  }
  return q;
}

ChoiceLikelihood::Curve ChoiceLikelihood::experimentCurve(size_t e, double epsilon,
                                                          const std::vector<double>& meanQ,
                                                          bool derivatives) const {
  Curve total;
  if (conditionBegin_[e + 1] == conditionBegin_[e]) return total;
  const size_t first = conditions_[conditionBegin_[e]].learnerBegin;
  std::vector<double> accuracies, slopes;
  for (size_t c = conditionBegin_[e]; c < conditionBegin_[e + 1]; ++c) {
    const Condition& condition = conditions_[c];
    accuracies.clear();
    slopes.clear();
    for (size_t j = condition.learnerBegin; j < condition.learnerEnd; ++j) {
      accuracies.push_back(accuracyOf(meanQ[j - first], epsilon));
      slopes.push_back(0.5 - meanQ[j - first]);
    }
    const Curve curve =
        conditionCurve(prepared_->people, condition.blockBegin, condition.blockEnd,
                       accuracies.data(), derivatives ? slopes.data() : nullptr, accuracies.size());
    total.value += curve.value;
    total.slope += curve.slope;
    total.curvature += curve.curvature;
  }
  return total;
}

// One log-likelihood per experiment, each at the rule's tau and epsilon.
std::vector<double> ChoiceLikelihood::logLikelihoods(const ChoiceRule& rule) const {
  checkChoiceRule(rule);
  std::vector<double> out;
  for (size_t e = 0; e < experiments(); ++e) {
    out.push_back(experimentCurve(e, rule.epsilon, meanQ(e, rule.tau), false).value);
  }
  return out;
}

double ChoiceLikelihood::logLikelihood(const ChoiceRule& rule) const {
  double sum = 0;
  for (double ll : logLikelihoods(rule)) sum += ll;
  return sum;
}

// Indexed [experiment][condition][learner]. next walks q in order, because the learners of
// consecutive conditions are consecutive.
std::vector<std::vector<std::vector<double>>> ChoiceLikelihood::accuracies(
    const ChoiceRule& rule) const {
  checkChoiceRule(rule);
  std::vector<std::vector<std::vector<double>>> out(experiments());
  for (size_t e = 0; e < experiments(); ++e) {
    const std::vector<double> q = meanQ(e, rule.tau);
    size_t next = 0;
    for (size_t c = conditionBegin_[e]; c < conditionBegin_[e + 1]; ++c) {
      std::vector<double>& condition = out[e].emplace_back();
      for (size_t j = conditions_[c].learnerBegin; j < conditions_[c].learnerEnd; ++j) {
        condition.push_back(accuracyOf(q[next++], rule.epsilon));
      }
    }
  }
  return out;
}

// ---- Fit -------------------------------------------------------------------
//
// A tau costs a pass over every learner's trials, an epsilon only the walks:
// so tau is searched in one dimension (Brent) and epsilon profiled out for
// each tau (Newton), rather than both moved at once.

namespace {

void checkSearch(const RuleSearch& search) {
  // Keeping log10 tau within ±300 keeps 10^x finite and above the smallest normal double. The step
  // must give fewer than 1e5 points, and the negated checks reject NaN.
  const bool box = std::isfinite(search.log10TauLow) && std::isfinite(search.log10TauHigh) &&
                   search.log10TauLow <= search.log10TauHigh && search.log10TauLow >= -300 &&
                   search.log10TauHigh <= 300;
  const bool step = search.log10TauStep > 0 &&
                    (search.log10TauHigh - search.log10TauLow) / search.log10TauStep < 1e5;
  if (!box || !step) throw std::invalid_argument("a search of log10 tau that is not a range");
  if (search.epsilons.empty()) throw std::invalid_argument("a search without epsilon");
  for (double epsilon : search.epsilons) {
    if (!(epsilon >= 0 && epsilon <= 1)) {
      throw std::invalid_argument("a searched epsilon outside [0, 1]: " + exactNumber(epsilon));
    }
  }
}

// The log-likelihood of each experiment at each grid point, by tau, then
// epsilon: computed once, summed for any set of experiments.
struct Grid {
  // byExperiment has one row for every experiment of the data, but only the searched experiments'
  // rows are filled.
  std::vector<double> log10Taus, epsilons;
  std::vector<std::vector<double>> byExperiment;  // [e][t * epsilons + k]
  long evaluations = 0;
};

Grid computeGrid(const ChoiceLikelihood& data, const std::vector<size_t>& experiments,
                 const RuleSearch& search) {
  Grid grid;
  grid.epsilons = search.epsilons;
  // The 1e-9 slack keeps a range that is an exact multiple of the step from losing its last point
  // to rounding, as in 19.9999999999 for 20 steps. The last point never exceeds log10TauHigh and
  // may fall short of it.
  const long steps = static_cast<long>(
      std::floor((search.log10TauHigh - search.log10TauLow) / search.log10TauStep + 1e-9));
  for (long i = 0; i <= steps; ++i) {
    grid.log10Taus.push_back(search.log10TauLow + static_cast<double>(i) * search.log10TauStep);
  }
  grid.byExperiment.assign(data.experiments(), {});
  const size_t width = grid.epsilons.size();
  for (size_t e : experiments) {
    std::vector<double>& table = grid.byExperiment[e];
    table.assign(grid.log10Taus.size() * width, 0);
    for (size_t t = 0; t < grid.log10Taus.size(); ++t) {
      const std::vector<double> q = data.meanQ(e, std::pow(10.0, grid.log10Taus[t]));
      for (size_t k = 0; k < width; ++k) {
        // At epsilon 1 every learner is a coin, whatever tau.
        table[t * width + k] = grid.epsilons[k] == 1 && t > 0
                                   ? table[k]
                                   : data.experimentCurve(e, grid.epsilons[k], q, false).value;
      }
    }
  }
  // Counts grid points once, not once per experiment.
  grid.evaluations = static_cast<long>(grid.log10Taus.size() * width);
  return grid;
}

// Profiles epsilon out at each tau. Every maximum found is stored in known_, so the next Newton
// search starts from the epsilon found at the nearest tau. data and experiments are held by
// reference and must outlive the Profile.
class Profile {
 public:
  Profile(const ChoiceLikelihood& data, const std::vector<size_t>& experiments)
      : data_(data), experiments_(experiments) {}

  long evaluations() const { return evaluations_; }

  // The best epsilon at tau = 10^x, from the one found at the nearest x.
  double at(double x, double* epsilon) {
    std::vector<std::vector<double>> q;
    for (size_t e : experiments_) q.push_back(data_.meanQ(e, std::pow(10.0, x)));
    double start = 0.5, distance = kInf;
    for (const auto& [known, best] : known_) {
      if (std::fabs(known - x) < distance) {
        distance = std::fabs(known - x);
        start = best;
      }
    }
    double value = 0;
    *epsilon = maximise(q, start, &value);
    known_.emplace_back(x, *epsilon);
    return value;
  }

  // Seeds a known (x, epsilon) without evaluating it.
  void know(double x, double epsilon) { known_.emplace_back(x, epsilon); }

 private:
  ChoiceLikelihood::Curve curve(const std::vector<std::vector<double>>& q, double epsilon) {
    ++evaluations_;
    ChoiceLikelihood::Curve total;
    for (size_t i = 0; i < experiments_.size(); ++i) {
      const ChoiceLikelihood::Curve part =
          data_.experimentCurve(experiments_[i], epsilon, q[i], true);
      total.value += part.value;
      total.slope += part.slope;
      total.curvature += part.curvature;
    }
    return total;
  }

  double maximise(const std::vector<std::vector<double>>& q, double epsilon, double* value) {
    // Newton's method on [0, 1], with backtracking so that lnL never falls from step to step.
    ChoiceLikelihood::Curve now = curve(q, epsilon);
    // lnL is finite at epsilon 1 (every learner a coin): go there until it is.
    for (int i = 0; i < 64 && now.value == -kInf; ++i) {
      epsilon = i == 63 ? 1 : (epsilon + 1) / 2;
      now = curve(q, epsilon);
    }
    for (int iteration = 0; iteration < 100; ++iteration) {
      double step;
      // A Newton step needs negative curvature. Otherwise a fixed 0.1 step goes in the slope's
      // direction, and a zero or non-finite slope ends the search.
      if (std::isfinite(now.slope) && std::isfinite(now.curvature) && now.curvature < 0) {
        step = -now.slope / now.curvature;
      } else if (std::isfinite(now.slope) && now.slope != 0) {
        step = now.slope > 0 ? 0.1 : -0.1;  // not concave here: a step uphill
      } else {
        break;
      }
      double target = std::clamp(epsilon + step, 0.0, 1.0);
      if (target == epsilon) break;  // on a bound, pushing outward
      // A step that gains less than lnL's rounding: the maximum is here.
      if (std::fabs(now.slope * (target - epsilon)) < 1e-12 * (1 + std::fabs(now.value))) break;
      ChoiceLikelihood::Curve next = curve(q, target);
      // Halves the step toward the current epsilon up to 30 times until lnL is no lower. The
      // negation also counts NaN as lower.
      for (int halving = 0; halving < 30 && !(next.value >= now.value); ++halving) {
        target = (epsilon + target) / 2;
        next = curve(q, target);
      }
      // No halving found a point at least as good, so the current epsilon is kept.
      if (!(next.value >= now.value)) break;
      epsilon = target;
      now = next;
    }
    *value = now.value;
    return epsilon;
  }

  const ChoiceLikelihood& data_;
  const std::vector<size_t>& experiments_;
  std::vector<std::pair<double, double>> known_;  // (x, best epsilon)
  long evaluations_ = 0;
};

// Brent's minimisation (golden sections and parabolas, Brent 1973) of -f
// on [low, high] to within tolerance; returns the best x, its value in *best.
template <typename F>
double brentMaximum(F f, double low, double high, double tolerance, double* best) {
  // (3 - √5)/2, the golden-section fraction. x is the best point so far, w the second best and v
  // the previous w; the bracket [low, high] shrinks around x.
  const double golden = 0.3819660112501051;
  double x = low + golden * (high - low), w = x, v = x;
  double fx = -f(x), fw = fx, fv = fx;
  double d = 0, e = 0;
  for (int iteration = 0; iteration < 200; ++iteration) {
    const double middle = (low + high) / 2;
    const double tol1 = tolerance + 1e-10 * std::fabs(x), tol2 = 2 * tol1;
    // Stops once the bracket lies within 2 × tol1 of x; tol1 grows slightly with |x|.
    if (std::fabs(x - middle) <= tol2 - (high - low) / 2) break;
    bool parabolic = false;
    // A parabola through x, w and v is accepted only if its step stays inside the bracket and is
    // shorter than half the step before last. Otherwise a golden section goes into the larger
    // side.
    if (std::fabs(e) > tol1) {
      double r = (x - w) * (fx - fv), q = (x - v) * (fx - fw), p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      if (std::fabs(p) < std::fabs(q * e / 2) && p > q * (low - x) && p < q * (high - x)) {
        e = d;
        d = p / q;
        const double u = x + d;
        // Keeps a parabolic point at least tol2 away from either end.
        if (u - low < tol2 || high - u < tol2) d = x < middle ? tol1 : -tol1;
        parabolic = true;
      }
    }
    if (!parabolic) {
      e = (x < middle ? high : low) - x;
      d = golden * e;
    }
    // A point is never closer than tol1 to x, so each evaluation gains information.
    const double u = std::fabs(d) >= tol1 ? x + d : x + (d > 0 ? tol1 : -tol1);
    const double fu = -f(u);
    // A new best point: the bracket closes on u's side, and the old x becomes an end and the
    // second best.
    if (fu <= fx) {
      (u < x ? high : low) = x;
      v = w;
      fv = fw;
      w = x;
      fw = fx;
      x = u;
      fx = fu;
    } else {
      (u < x ? low : high) = u;
      if (fu <= fw || w == x) {
        v = w;
        fv = fw;
        w = u;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  *best = -fx;
  return x;
}

RuleFit refine(const ChoiceLikelihood& data, const Grid& grid,
               const std::vector<size_t>& experiments, const RuleSearch& search) {
  const size_t width = grid.epsilons.size(), taus = grid.log10Taus.size();
  size_t bestPoint = 0;
  double bestLl = -kInf;
  // Adds the chosen experiments' rows at each grid point. Ties keep the earliest point, and i == 0
  // ensures a point even if every sum is -inf or NaN.
  for (size_t i = 0; i < taus * width; ++i) {
    double ll = 0;
    for (size_t e : experiments) ll += grid.byExperiment[e][i];
    if (ll > bestLl || i == 0) {
      bestLl = ll;
      bestPoint = i;
    }
  }
  RuleFit fit;
  // Points are stored as t × width + k. Example: width 3 and point 7 give tau index 2 and epsilon
  // index 1.
  const size_t t0 = bestPoint / width;
  const double x0 = grid.log10Taus[t0], y0 = grid.epsilons[bestPoint % width];
  fit.gridRule = {std::pow(10.0, x0), y0};
  fit.gridLogLikelihood = bestLl;

  Profile profile(data, experiments);
  // Seeding the grid's epsilon at x0 makes the first profile at x0 start Newton from it.
  profile.know(x0, y0);
  // high is the last grid tau, which may lie below search.log10TauHigh.
  const double low = search.log10TauLow, high = grid.log10Taus.back();
  const double step = search.log10TauStep, tolerance = 1e-7;
  double x = x0, epsilon;
  double best = profile.at(x0, &epsilon);
  // Brent's objective. It also records the best x over every probe, so a probe outside Brent's own
  // result still counts.
  const auto consider = [&](double at) {
    const double value = profile.at(at, &epsilon);
    if (value > best) {
      best = value;
      x = at;
    }
    return value;
  };
  // The grid's best on the box's edge, and lnL falling away from it: the
  // maximum is there (Brent would only creep towards it).
  bool settled = false;
  if (x0 == low || x0 == high) {
    const double inside = x0 == low ? x0 + 1e-6 : x0 - 1e-6;
    // Settled when the box is narrower than the probe's offset, or when lnL 1e-6 inside is not
    // higher.
    settled = !(inside > low && inside < high) || best >= consider(inside);
  }
  double center = x0, centerValue = best;
  // Brent searches a window of ±step around the centre. If it ends on an inner edge of the window
  // with a gain above 1e-9, the window moves to that edge; there are at most taus + 1 moves.
  for (size_t move = 0; move <= taus && !settled; ++move) {
    const double a = std::max(low, center - step), b = std::min(high, center + step);
    if (a == b) break;
    double found;
    const double at = brentMaximum(consider, a, b, tolerance, &found);
    // An edge that is also the box's edge does not count, so the window never moves out of the
    // box.
    const bool onLow = at - a <= 4 * tolerance && a > low;
    const bool onHigh = b - at <= 4 * tolerance && b < high;
    // On an edge and above the centre: the maximum lies beyond. (A flat
    // profile, where tau has no say, stays where it is.)
    if ((!onLow && !onHigh) || !(found > centerValue + 1e-9)) break;
    center = onLow ? a : b;
    centerValue = found;
  }
  // Brent never evaluates its ends: a maximum on the box's edge is there.
  for (const double end : {low, high}) {
    if (std::fabs(x - end) <= 4 * tolerance) consider(end);
  }
  // The profile is called again at the best x to get its epsilon; known_ already holds that point,
  // so Newton starts there.
  profile.at(x, &fit.rule.epsilon);
  fit.rule.tau = std::pow(10.0, x);
  fit.logLikelihood = 0;
  // The final lnL is computed directly at the chosen rule rather than taken from the profile.
  for (size_t e : experiments) {
    fit.logLikelihood +=
        data.experimentCurve(e, fit.rule.epsilon, data.meanQ(e, fit.rule.tau), false).value;
  }
  // A NaN fails this comparison too and falls back to the grid's rule.
  if (!(fit.logLikelihood >= bestLl)) {  // never worse than the grid
    fit.rule = fit.gridRule;
    fit.logLikelihood = bestLl;
    x = x0;
  }
  fit.tauAtBound = x <= low || x >= high;
  // The final direct evaluation counts as one.
  fit.evaluations = grid.evaluations + profile.evaluations() + 1;
  return fit;
}

std::vector<size_t> checkedExperiments(const ChoiceLikelihood& data,
                                       const std::vector<size_t>& experiments) {
  // An empty list selects every experiment; otherwise each index must name one.
  if (experiments.empty()) {
    std::vector<size_t> all(data.experiments());
    for (size_t e = 0; e < all.size(); ++e) all[e] = e;
    return all;
  }
  for (size_t e : experiments) {
    if (e >= data.experiments()) {
      throw std::invalid_argument("experiment " + std::to_string(e) + " of " +
                                  std::to_string(data.experiments()));
    }
  }
  return experiments;
}

}  // namespace

RuleFit fitChoiceRule(const ChoiceLikelihood& data, const std::vector<size_t>& experiments,
                      const RuleSearch& search) {
  // Validates the search, fills the grid for the chosen experiments, then refines from the grid's
  // best point.
  checkSearch(search);
  const std::vector<size_t> chosen = checkedExperiments(data, experiments);
  return refine(data, computeGrid(data, chosen, search), chosen, search);
}

Criteria informationCriteria(double logLikelihood, int parameters, long participants) {
  if (parameters < 0 || participants < 1) {
    throw std::invalid_argument("criteria need parameters >= 0 and participants >= 1");
  }
  // AIC = 2k - 2 lnL and BIC = k ln N - 2 lnL, with N participants. Example: k = 2, lnL = -100, N
  // = 50 give AIC 204 and BIC 7.82 + 200 = 207.82.
  const double k = parameters;
  return {2 * k - 2 * logLikelihood,
          k * std::log(static_cast<double>(participants)) - 2 * logLikelihood};
}

ModelFit fitModel(const ChoiceLikelihood& data, int searchedParameters, const RuleSearch& search) {
  checkSearch(search);
  if (data.experiments() < 2) {
    throw std::invalid_argument("a held-out fit needs at least two experiments");
  }
  if (searchedParameters < 0) throw std::invalid_argument("searched parameters below 0");
  const std::vector<size_t> all = checkedExperiments(data, {});
  // One grid serves the full fit and every held-out fit, since each refine only adds up the rows
  // of its own experiments.
  const Grid grid = computeGrid(data, all, search);
  ModelFit model;
  model.fit = refine(data, grid, all, search);
  // The searched parameters plus tau and epsilon.
  model.parameters = searchedParameters + 2;
  model.participants = data.participants();
  model.criteria = informationCriteria(model.fit.logLikelihood, model.parameters,
                                       std::max(model.participants, 1L));
  for (size_t out : all) {
    std::vector<size_t> others;
    for (size_t e : all) {
      if (e != out) others.push_back(e);
    }
    // The rule is fitted without experiment out, then out is scored at that rule, and the held-out
    // scores are added up.
    RuleFit fit = refine(data, grid, others, search);
    model.fit.evaluations += fit.evaluations - grid.evaluations;  // one grid for all
    HeldOutPart part;
    part.rule = fit.rule;
    part.logLikelihood =
        data.experimentCurve(out, fit.rule.epsilon, data.meanQ(out, fit.rule.tau), false).value;
    model.heldOut += part.logLikelihood;
    model.parts.push_back(part);
  }
  return model;
}

// ---- References ------------------------------------------------------------

const char* referenceName(ReferenceKind kind) {
  switch (kind) {
    case ReferenceKind::kOneAccuracy:
      return "one accuracy";
    case ReferenceKind::kPerExperiment:
      return "per experiment";
    case ReferenceKind::kPerCondition:
      return "per condition";
  }
  // Reached only for a value outside the three enumerators.
  return "";
}

namespace {

struct Pool {
  long trials = 0, correct = 0;
  void add(const std::vector<Answers>& people) {
    for (const Answers& person : people) {
      trials += person.trials;
      correct += person.correct;
    }
  }
  // The pooled correct / trials, which maximises a binomial likelihood with one shared accuracy.
  // Zero trials give 0/0, so callers check trials first.
  double accuracy() const { return static_cast<double>(correct) / static_cast<double>(trials); }
};

// The people's log-likelihood when every one answers with accuracy a.
double fixedLogLikelihood(const std::vector<Answers>& people, double a) {
  // One condition with a single learner at accuracy a, so each person adds ln of the binomial
  // probability of their count at a.
  return logLikelihoodOfAccuracies({{a}}, {people});
}

}  // namespace

// Three baselines: one pooled accuracy for all, one per experiment, and one per condition (a
// parameter for each condition with trials). The held-out scores are the same for all three: each
// experiment is scored at the pooled accuracy of the other experiments.
std::vector<ReferenceFit> referenceFits(const std::vector<ExperimentData>& experiments) {
  if (experiments.empty()) throw std::invalid_argument("references without an experiment");
  std::vector<Pool> byExperiment(experiments.size());
  std::vector<std::vector<Answers>> people(experiments.size());
  Pool total;
  long participants = 0;
  for (size_t e = 0; e < experiments.size(); ++e) {
    for (const ConditionData& condition : experiments[e].conditions) {
      for (const Answers& person : condition.people) checkAnswers(person);
      byExperiment[e].add(condition.people);
      people[e].insert(people[e].end(), condition.people.begin(), condition.people.end());
    }
    // Every person has at least one trial after checkAnswers, so zero trials means the experiment
    // has no people.
    if (byExperiment[e].trials == 0) {
      throw std::invalid_argument("experiment " + experiments[e].name + " has no participant");
    }
    total.trials += byExperiment[e].trials;
    total.correct += byExperiment[e].correct;
    participants += static_cast<long>(people[e].size());
  }

  std::vector<double> heldOut;
  for (size_t e = 0; e < experiments.size(); ++e) {
    Pool others = total;
    others.trials -= byExperiment[e].trials;
    others.correct -= byExperiment[e].correct;
    // With a single experiment there are no others to pool, so NaN is stored and each held-out
    // total becomes NaN.
    heldOut.push_back(experiments.size() < 2 ? kNaN
                                             : fixedLogLikelihood(people[e], others.accuracy()));
  }

  std::vector<ReferenceFit> fits(3);
  fits[0].kind = ReferenceKind::kOneAccuracy;
  fits[0].parameters = 1;
  fits[0].accuracies = {total.accuracy()};
  fits[1].kind = ReferenceKind::kPerExperiment;
  fits[1].parameters = static_cast<int>(experiments.size());
  fits[2].kind = ReferenceKind::kPerCondition;
  for (size_t e = 0; e < experiments.size(); ++e) {
    fits[0].experimentLogLikelihoods.push_back(fixedLogLikelihood(people[e], total.accuracy()));
    fits[1].accuracies.push_back(byExperiment[e].accuracy());
    fits[1].experimentLogLikelihoods.push_back(
        fixedLogLikelihood(people[e], byExperiment[e].accuracy()));
    double part = 0;
    for (const ConditionData& condition : experiments[e].conditions) {
      Pool pool;
      pool.add(condition.people);
      if (pool.trials == 0) {
        // A condition without people gets NaN, no parameter and no likelihood, but still keeps its
        // place in the accuracies.
        fits[2].accuracies.push_back(kNaN);
        continue;
      }
      ++fits[2].parameters;
      fits[2].accuracies.push_back(pool.accuracy());
      part += fixedLogLikelihood(condition.people, pool.accuracy());
    }
    fits[2].experimentLogLikelihoods.push_back(part);
  }

  for (ReferenceFit& fit : fits) {
    fit.experimentHeldOut = heldOut;
    fit.logLikelihood = 0;
    fit.heldOut = 0;
    for (size_t e = 0; e < experiments.size(); ++e) {
      fit.logLikelihood += fit.experimentLogLikelihoods[e];
      fit.heldOut += heldOut[e];
    }
    fit.criteria = informationCriteria(fit.logLikelihood, fit.parameters, participants);
  }
  return fits;
}

// ---- Descriptions ----------------------------------------------------------

DescriptiveFit describeAgreement(const std::vector<std::vector<double>>& learners,
                                 const std::vector<std::vector<double>>& people, int resamples,
                                 uint64_t seed) {
  // learners[c] and people[c] hold the accuracies of condition c. Their means give r and RMSE, and
  // resampling within each condition with replacement gives 2.5% and 97.5% quantiles. The seed
  // makes the intervals repeatable.
  if (learners.size() != people.size()) {
    throw std::invalid_argument("learners for " + std::to_string(learners.size()) +
                                " conditions, people for " + std::to_string(people.size()));
  }
  if (resamples < 1) throw std::invalid_argument("resamples below 1");
  const size_t conditions = learners.size();
  std::vector<double> model(conditions), human(conditions);
  for (size_t c = 0; c < conditions; ++c) {
    if (learners[c].empty() || people[c].empty()) {
      throw std::invalid_argument("condition " + std::to_string(c + 1) +
                                  " without simulated learners or people");
    }
    model[c] = mean(learners[c]);
    human[c] = mean(people[c]);
  }
  DescriptiveFit fit;
  fit.r = pearson(model, human);
  fit.rmse = rootMeanSquaredError(model, human);
  Random random(seed);
  // A single value is its own resample, and draws nothing: with one mean for
  // people (no participant table), the learners' draws are those of
  // bootstrapPearson (agreement.h), and so is r's interval.
  const auto draw = [&random](const std::vector<double>& values) {
    if (values.size() == 1) return values[0];
    double sum = 0;
    // Draws values.size() indices with replacement via random.below and returns their mean.
    for (size_t i = 0; i < values.size(); ++i) sum += values[random.below(values.size())];
    return sum / static_cast<double>(values.size());
  };
  std::vector<double> rs, rmses;
  // Each resample redraws every condition's learner mean and people mean, then recomputes both
  // statistics.
  for (int b = 0; b < resamples; ++b) {
    for (size_t c = 0; c < conditions; ++c) {
      model[c] = draw(learners[c]);
      human[c] = draw(people[c]);
    }
    rs.push_back(pearson(model, human));
    rmses.push_back(rootMeanSquaredError(model, human));
  }
  fit.rLow = quantile(rs, 0.025);
  fit.rHigh = quantile(rs, 0.975);
  fit.rmseLow = quantile(rmses, 0.025);
  fit.rmseHigh = quantile(rmses, 0.975);
  return fit;
}
