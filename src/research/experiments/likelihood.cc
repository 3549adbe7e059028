#include "research/experiments/likelihood.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "research/agreement.h"
#include "research/errors.h"
#include "research/input.h"
#include "research/language.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

// 1 / (1 + e^-x) without overflow: the exponential is of -|x|.
double logistic(double x) {
  if (x >= 0) return 1 / (1 + std::exp(-x));
  const double e = std::exp(x);
  return e / (1 + e);
}

// k ln(x), 0 when k is 0 (so 0^0 = 1 for an accuracy of 0 or 1).
double times(long k, double logValue) { return k == 0 ? 0 : static_cast<double>(k) * logValue; }

// ln C(n, k) as a sum of ln((n - m + i) / i), m = min(k, n - k): a few ulps
// for the counts of an experiment. Beyond, lgamma's rounding is as good.
double logChoose(long n, long k) {
  const long m = std::min(k, n - k);
  if (m > 4096) {
    return std::lgamma(static_cast<double>(n) + 1) - std::lgamma(static_cast<double>(k) + 1) -
           std::lgamma(static_cast<double>(n - k) + 1);
  }
  double sum = 0;
  for (long i = 1; i <= m; ++i) sum += std::log(static_cast<double>(n - m + i) / i);
  return sum;
}

void checkAnswers(const Answers& person) {
  if (person.trials < 1 || person.correct < 0 || person.correct > person.trials) {
    throw std::invalid_argument("a person with " + std::to_string(person.correct) +
                                " right answers out of " + std::to_string(person.trials) +
                                " trials");
  }
}

void checkAccuracy(double a) {
  if (!(a >= 0 && a <= 1)) throw std::invalid_argument("an accuracy of " + text(a));
}

struct Group {
  long trials, correct, count;
  double logChoose;
};

// The people grouped by (n, k), in increasing order.
std::vector<Group> groupsOf(const std::vector<Answers>& people) {
  std::map<std::pair<long, long>, long> counts;
  for (const Answers& person : people) {
    checkAnswers(person);
    ++counts[{person.trials, person.correct}];
  }
  std::vector<Group> groups;
  for (const auto& [key, count] : counts) {
    groups.push_back({key.first, key.second, count, logChoose(key.first, key.second)});
  }
  return groups;
}

// The people's log-likelihood under the condition's accuracies: the one sum
// behind every log-likelihood of this file.
template <typename GroupIt>
double conditionLogLikelihood(GroupIt begin, GroupIt end, const std::vector<double>& accuracies) {
  if (begin == end) return 0;
  const size_t learners = accuracies.size();
  std::vector<double> right(learners), wrong(learners), terms(learners);
  for (size_t j = 0; j < learners; ++j) {
    right[j] = std::log(accuracies[j]);
    wrong[j] = std::log1p(-accuracies[j]);
  }
  const double logLearners = std::log(static_cast<double>(learners));
  double sum = 0;
  for (GroupIt g = begin; g != end; ++g) {
    double top = -kInf;
    for (size_t j = 0; j < learners; ++j) {
      terms[j] = times(g->correct, right[j]) + times(g->trials - g->correct, wrong[j]);
      top = std::max(top, terms[j]);
    }
    if (top == -kInf) return -kInf;
    double exps = 0;
    for (size_t j = 0; j < learners; ++j) exps += std::exp(terms[j] - top);
    sum += static_cast<double>(g->count) * (g->logChoose + top + std::log(exps) - logLearners);
  }
  return sum;
}

// A learner's distinct log-odds, increasing, and how many trials have each.
void mergedOdds(const SimulatedLearner& learner, std::vector<double>* odds,
                std::vector<double>* counts) {
  if (learner.trials.empty()) throw std::invalid_argument("a simulated learner without a trial");
  std::vector<double> z;
  z.reserve(learner.trials.size());
  for (const ScoredTrial& trial : learner.trials) {
    z.push_back(choiceLogOdds(trial.word, trial.foil, learner.kind));
  }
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

double meanQOf(const double* odds, const double* counts, size_t n, double trials, double tau) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += counts[i] * logistic(odds[i] / tau);
  return sum / trials;
}

// Never above 1 in practice (meanQ <= 1); the bound keeps log1p(-a) defined.
double accuracyOf(double meanQ, double epsilon) {
  return std::min(1.0, epsilon / 2 + (1 - epsilon) * meanQ);
}

}  // namespace

void checkChoiceRule(const ChoiceRule& rule) {
  if (!(rule.tau > 0 && rule.tau < kInf)) {
    throw std::invalid_argument("tau must be a positive number, not " + text(rule.tau));
  }
  if (!(rule.epsilon >= 0 && rule.epsilon <= 1)) {
    throw std::invalid_argument("epsilon must lie in [0, 1], not " + text(rule.epsilon));
  }
}

double choiceLogOdds(double word, double foil, ScoreKind kind) {
  if (std::isnan(word) || std::isnan(foil)) throw std::invalid_argument("a score that is NaN");
  if (word == foil) return 0;
  if (kind == ScoreKind::kBits) return std::log(2.0) * (foil - word);
  if (word < 0 || foil < 0) {
    throw std::invalid_argument("a negative score (" + text(word < 0 ? word : foil) +
                                ") where scores are positive");
  }
  // The log of the ratio is exact to an ulp where the ratio is a normal
  // number; a difference of logs of tiny scores loses digits.
  const double ratio = word / foil;
  return std::isnormal(ratio) ? std::log(ratio) : std::log(word) - std::log(foil);
}

double choiceProbability(double word, double foil, ScoreKind kind, const ChoiceRule& rule) {
  checkChoiceRule(rule);
  return accuracyOf(logistic(choiceLogOdds(word, foil, kind) / rule.tau), rule.epsilon);
}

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

const char* const kColumns[] = {"experiment",  "condition",    "participant", "trials",
                                "correct",     "trials_2syl",  "correct_2syl", "trials_3syl",
                                "correct_3syl", "trials_4syl", "correct_4syl", "kept"};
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

std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

class TableReader {
 public:
  explicit TableReader(const std::string& name) : name_(name) {}

  void header(const std::string& line, int number) {
    const std::vector<std::string> names = splitTabs(line);
    width_ = names.size();
    position_.fill(-1);
    for (size_t i = 0; i < names.size(); ++i) {
      for (int c = 0; c < kColumnCount; ++c) {
        if (names[i] != kColumns[c]) continue;
        if (position_[c] >= 0) {
          throw InputError(name_, number, "column " + std::to_string(i + 1) + ": \"" + names[i] +
                                              "\" is also column " +
                                              std::to_string(position_[c] + 1));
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
    if (trialsByLength > p.trials) {
      fault(kTrials4, "the trials by length add up to " + std::to_string(trialsByLength) +
                          ", more than trials (" + std::to_string(p.trials) + ")");
    }
    if (correctByLength > p.correct) {
      fault(kCorrect4, "the right answers by length add up to " +
                           std::to_string(correctByLength) + ", more than correct (" +
                           std::to_string(p.correct) + ")");
    }
    if (p.correct - correctByLength > p.trials - trialsByLength) {
      fault(kCorrect, "more right answers outside the lengths (" +
                          std::to_string(p.correct - correctByLength) + ") than trials (" +
                          std::to_string(p.trials - trialsByLength) + ")");
    }
    const std::string& kept = field(kKept);
    if (kept != "0" && kept != "1") fault(kKept, "\"" + kept + "\" is neither 0 nor 1");
    p.kept = kept == "1";
    const auto key = std::make_tuple(p.experiment, p.condition, p.number);
    const auto [at, fresh] = lines_.emplace(key, number);
    if (!fresh) {
      fault(kParticipant, "participant " + std::to_string(p.number) + " of " + p.experiment +
                              " " + p.condition + " is also on line " + std::to_string(at->second));
    }
    return p;
  }

 private:
  const std::string& field(int column) const { return fields_[position_[column]]; }

  [[noreturn]] void fault(int column, const std::string& message) const {
    throw InputError(name_, line_,
                     "column " + std::to_string(position_[column] + 1) + " (" + kColumns[column] +
                         "): " + message);
  }

  std::string name(int column) const {
    const std::string& value = field(column);
    if (value.empty()) fault(column, "empty");
    for (char c : value) {
      if (c == ' ' || c == '\r' || c == '\v' || c == '\f') fault(column, "a blank in \"" + value + "\"");
    }
    return value;
  }

  long count(int column) const {
    const std::string& value = field(column);
    const bool digits = !value.empty() && value.size() <= 15 &&
                        std::all_of(value.begin(), value.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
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
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (!headed) {
      reader.header(line, number);
      headed = true;
    } else {
      table.push_back(reader.row(line, number));
    }
  }
  if (!headed) throw InputError(name, 0, "empty: no header, no participant");
  if (table.empty()) throw InputError(name, 0, "a header and no participant");
  return table;
}

std::vector<Participant> readParticipants(const std::string& path) {
  return parseParticipants(readInput(path), inputName(path));
}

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

double personLogLikelihood(const Answers& person, const std::vector<double>& accuracies) {
  return logLikelihoodOfAccuracies({accuracies}, {{person}});
}

double logLikelihoodOfAccuracies(const std::vector<std::vector<double>>& accuracies,
                                 const std::vector<std::vector<Answers>>& people) {
  if (accuracies.size() != people.size()) {
    throw std::invalid_argument("accuracies for " + std::to_string(accuracies.size()) +
                                " conditions, people for " + std::to_string(people.size()));
  }
  double sum = 0;
  for (size_t c = 0; c < people.size(); ++c) {
    const std::vector<Group> groups = groupsOf(people[c]);
    if (!groups.empty() && accuracies[c].empty()) {
      throw std::invalid_argument("people and no simulated learner");
    }
    for (double a : accuracies[c]) checkAccuracy(a);
    sum += conditionLogLikelihood(groups.begin(), groups.end(), accuracies[c]);
  }
  return sum;
}

ChoiceLikelihood::ChoiceLikelihood(const std::vector<ExperimentData>& experiments) {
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
      entry.groupBegin = groups_.size();
      try {
        for (const SimulatedLearner& learner : condition.learners) {
          mergedOdds(learner, &odds_, &oddsCount_);
          oddsBegin_.push_back(odds_.size());
          trials_.push_back(static_cast<double>(learner.trials.size()));
        }
        for (const ::Group& g : groupsOf(condition.people)) {
          groups_.push_back({g.trials, g.correct, g.count, g.logChoose});
        }
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(where + e.what());
      }
      entry.learnerEnd = trials_.size();
      entry.groupEnd = groups_.size();
      if (entry.groupEnd > entry.groupBegin && entry.learnerEnd == entry.learnerBegin) {
        throw std::invalid_argument(where + "people and no simulated learner");
      }
      people += static_cast<long>(condition.people.size());
      conditions_.push_back(entry);
    }
    participants_.push_back(people);
  }
  conditionBegin_.push_back(conditions_.size());
}

long ChoiceLikelihood::participants() const {
  long sum = 0;
  for (long n : participants_) sum += n;
  return sum;
}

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

double ChoiceLikelihood::experimentLogLikelihood(size_t e, double epsilon,
                                                 const std::vector<double>& meanQ) const {
  if (conditionBegin_[e + 1] == conditionBegin_[e]) return 0;
  const size_t first = conditions_[conditionBegin_[e]].learnerBegin;
  double sum = 0;
  std::vector<double> accuracies;
  for (size_t c = conditionBegin_[e]; c < conditionBegin_[e + 1]; ++c) {
    const Condition& condition = conditions_[c];
    accuracies.clear();
    for (size_t j = condition.learnerBegin; j < condition.learnerEnd; ++j) {
      accuracies.push_back(accuracyOf(meanQ[j - first], epsilon));
    }
    sum += conditionLogLikelihood(groups_.begin() + condition.groupBegin,
                                  groups_.begin() + condition.groupEnd, accuracies);
  }
  return sum;
}

std::vector<double> ChoiceLikelihood::logLikelihoods(const ChoiceRule& rule) const {
  checkChoiceRule(rule);
  std::vector<double> out;
  for (size_t e = 0; e < experiments(); ++e) {
    out.push_back(experimentLogLikelihood(e, rule.epsilon, meanQ(e, rule.tau)));
  }
  return out;
}

double ChoiceLikelihood::logLikelihood(const ChoiceRule& rule) const {
  double sum = 0;
  for (double ll : logLikelihoods(rule)) sum += ll;
  return sum;
}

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

namespace {

void checkSearch(const RuleSearch& search) {
  const bool box = std::isfinite(search.log10TauLow) && std::isfinite(search.log10TauHigh) &&
                   search.log10TauLow <= search.log10TauHigh && search.log10TauLow >= -300 &&
                   search.log10TauHigh <= 300;
  const bool step = search.log10TauStep > 0 &&
                    (search.log10TauHigh - search.log10TauLow) / search.log10TauStep < 1e5;
  if (!box || !step) throw std::invalid_argument("a search of log10 tau that is not a range");
  if (search.epsilons.empty()) throw std::invalid_argument("a search without epsilon");
  for (double epsilon : search.epsilons) {
    if (!(epsilon >= 0 && epsilon <= 1)) {
      throw std::invalid_argument("a searched epsilon outside [0, 1]: " + text(epsilon));
    }
  }
}

// The log-likelihood of each experiment at each grid point, by tau, then
// epsilon: computed once, summed for any set of experiments.
struct Grid {
  std::vector<double> log10Taus, epsilons;
  std::vector<std::vector<double>> byExperiment;  // [e][t * epsilons + k]
  long evaluations = 0;
};

Grid computeGrid(const ChoiceLikelihood& data, const std::vector<size_t>& experiments,
                 const RuleSearch& search) {
  Grid grid;
  grid.epsilons = search.epsilons;
  const long steps = static_cast<long>(
      std::floor((search.log10TauHigh - search.log10TauLow) / search.log10TauStep + 1e-9));
  for (long i = 0; i <= steps; ++i) grid.log10Taus.push_back(search.log10TauLow + i * search.log10TauStep);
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
                                   : data.experimentLogLikelihood(e, grid.epsilons[k], q);
      }
    }
  }
  grid.evaluations = static_cast<long>(grid.log10Taus.size() * width);
  return grid;
}

class Refiner {
 public:
  Refiner(const ChoiceLikelihood& data, const std::vector<size_t>& experiments,
          const RuleSearch& search)
      : data_(data), experiments_(experiments), search_(search) {}

  long evaluations() const { return evaluations_; }

  double logLikelihood(double log10Tau, double epsilon) {
    ++evaluations_;
    const double tau = std::pow(10.0, log10Tau);
    double sum = 0;
    for (size_t e : experiments_) sum += data_.experimentLogLikelihood(e, epsilon, data_.meanQ(e, tau));
    return sum;
  }

  // Nelder-Mead on -lnL from (x, y), restarted from its result until a
  // restart gains no more than 1e-9.
  std::pair<double, double> maximise(double x, double y, double* best) {
    *best = logLikelihood(x, y);
    for (int restart = 0; restart < 20; ++restart) {
      const double before = *best;
      simplex(&x, &y, best);
      if (!(*best > before + 1e-9)) break;
    }
    return {x, y};
  }

 private:
  struct Point {
    double x, y, cost;  // cost = -lnL, +inf where lnL is -inf
  };

  Point at(double x, double y) {
    x = std::clamp(x, search_.log10TauLow, search_.log10TauHigh);
    y = std::clamp(y, 0.0, 1.0);
    const double ll = logLikelihood(x, y);
    return {x, y, std::isnan(ll) ? kInf : -ll};
  }

  void simplex(double* x, double* y, double* best) {
    const double dx = search_.log10TauStep, dy = 0.05;
    const double x1 = *x + dx <= search_.log10TauHigh ? *x + dx : *x - dx;
    const double y2 = *y + dy <= 1 ? *y + dy : *y - dy;
    std::array<Point, 3> p = {Point{*x, *y, -*best}, at(x1, *y), at(*x, y2)};
    const auto order = [](const Point& a, const Point& b) { return a.cost < b.cost; };
    for (int iteration = 0; iteration < 2000; ++iteration) {
      std::stable_sort(p.begin(), p.end(), order);
      const double spread =
          std::max({std::fabs(p[1].x - p[0].x), std::fabs(p[2].x - p[0].x),
                    std::fabs(p[1].y - p[0].y), std::fabs(p[2].y - p[0].y)});
      // Converged: the points agree to 1e-9, or to 1e-6 where lnL no longer
      // differs between them.
      if (spread <= 1e-9 || (p[2].cost - p[0].cost <= 1e-12 && spread <= 1e-6)) break;
      const double cx = (p[0].x + p[1].x) / 2, cy = (p[0].y + p[1].y) / 2;
      const Point reflected = at(2 * cx - p[2].x, 2 * cy - p[2].y);
      if (reflected.cost < p[0].cost) {
        const Point expanded = at(3 * cx - 2 * p[2].x, 3 * cy - 2 * p[2].y);
        p[2] = expanded.cost < reflected.cost ? expanded : reflected;
      } else if (reflected.cost < p[1].cost) {
        p[2] = reflected;
      } else {
        const bool outside = reflected.cost < p[2].cost;
        const Point contracted = outside ? at((cx + reflected.x) / 2, (cy + reflected.y) / 2)
                                         : at((cx + p[2].x) / 2, (cy + p[2].y) / 2);
        if (contracted.cost < std::min(reflected.cost, p[2].cost)) {
          p[2] = contracted;
        } else {
          for (int i = 1; i < 3; ++i) p[i] = at((p[0].x + p[i].x) / 2, (p[0].y + p[i].y) / 2);
        }
      }
    }
    std::stable_sort(p.begin(), p.end(), order);
    *x = p[0].x;
    *y = p[0].y;
    *best = -p[0].cost;
  }

  const ChoiceLikelihood& data_;
  const std::vector<size_t>& experiments_;
  const RuleSearch& search_;
  long evaluations_ = 0;
};

RuleFit refine(const ChoiceLikelihood& data, const Grid& grid,
               const std::vector<size_t>& experiments, const RuleSearch& search) {
  const size_t width = grid.epsilons.size();
  size_t bestPoint = 0;
  double bestLl = -kInf;
  for (size_t i = 0; i < grid.log10Taus.size() * width; ++i) {
    double ll = 0;
    for (size_t e : experiments) ll += grid.byExperiment[e][i];
    if (ll > bestLl || i == 0) {
      bestLl = ll;
      bestPoint = i;
    }
  }
  RuleFit fit;
  const double x0 = grid.log10Taus[bestPoint / width], y0 = grid.epsilons[bestPoint % width];
  fit.gridRule = {std::pow(10.0, x0), y0};
  fit.gridLogLikelihood = bestLl;
  Refiner refiner(data, experiments, search);
  double best = 0;
  const auto [x, y] = refiner.maximise(x0, y0, &best);
  fit.rule = {std::pow(10.0, x), y};
  fit.logLikelihood = best;
  fit.tauAtBound = x <= search.log10TauLow || x >= search.log10TauHigh;
  fit.evaluations = grid.evaluations + refiner.evaluations();
  return fit;
}

std::vector<size_t> checkedExperiments(const ChoiceLikelihood& data,
                                       const std::vector<size_t>& experiments) {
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
  checkSearch(search);
  const std::vector<size_t> chosen = checkedExperiments(data, experiments);
  return refine(data, computeGrid(data, chosen, search), chosen, search);
}

Criteria informationCriteria(double logLikelihood, int parameters, long participants) {
  if (parameters < 0 || participants < 1) {
    throw std::invalid_argument("criteria need parameters >= 0 and participants >= 1");
  }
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
  const Grid grid = computeGrid(data, all, search);
  ModelFit model;
  model.fit = refine(data, grid, all, search);
  model.parameters = searchedParameters + 2;
  model.participants = data.participants();
  model.criteria = informationCriteria(model.fit.logLikelihood, model.parameters,
                                       std::max(model.participants, 1L));
  for (size_t out : all) {
    std::vector<size_t> others;
    for (size_t e : all) {
      if (e != out) others.push_back(e);
    }
    RuleFit fit = refine(data, grid, others, search);
    fit.evaluations -= grid.evaluations;  // the grid was paid for once
    model.fit.evaluations += fit.evaluations;
    HeldOutPart part;
    part.rule = fit.rule;
    part.logLikelihood = data.experimentLogLikelihood(out, fit.rule.epsilon,
                                                      data.meanQ(out, fit.rule.tau));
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
  double accuracy() const {
    return static_cast<double>(correct) / static_cast<double>(trials);
  }
};

// The people's log-likelihood when every one answers with accuracy a.
double fixedLogLikelihood(const std::vector<Answers>& people, double a) {
  return logLikelihoodOfAccuracies({{a}}, {people});
}

}  // namespace

std::vector<ReferenceFit> referenceFits(const std::vector<ExperimentData>& experiments) {
  if (experiments.size() < 2) {
    throw std::invalid_argument("references with a held-out fit need at least two experiments");
  }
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
    if (byExperiment[e].trials == 0) {
      throw std::invalid_argument("experiment " + experiments[e].name + " has no participant");
    }
    total.trials += byExperiment[e].trials;
    total.correct += byExperiment[e].correct;
    participants += static_cast<long>(people[e].size());
  }

  double heldOut = 0;
  for (size_t e = 0; e < experiments.size(); ++e) {
    Pool others = total;
    others.trials -= byExperiment[e].trials;
    others.correct -= byExperiment[e].correct;
    heldOut += fixedLogLikelihood(people[e], others.accuracy());
  }

  std::vector<ReferenceFit> fits(3);
  fits[0].kind = ReferenceKind::kOneAccuracy;
  fits[0].parameters = 1;
  fits[0].accuracies = {total.accuracy()};
  for (size_t e = 0; e < experiments.size(); ++e) {
    fits[0].logLikelihood += fixedLogLikelihood(people[e], total.accuracy());
  }

  fits[1].kind = ReferenceKind::kPerExperiment;
  fits[1].parameters = static_cast<int>(experiments.size());
  for (size_t e = 0; e < experiments.size(); ++e) {
    fits[1].accuracies.push_back(byExperiment[e].accuracy());
    fits[1].logLikelihood += fixedLogLikelihood(people[e], byExperiment[e].accuracy());
  }

  fits[2].kind = ReferenceKind::kPerCondition;
  for (const ExperimentData& experiment : experiments) {
    for (const ConditionData& condition : experiment.conditions) {
      Pool pool;
      pool.add(condition.people);
      if (pool.trials == 0) {
        fits[2].accuracies.push_back(kNaN);
        continue;
      }
      ++fits[2].parameters;
      fits[2].accuracies.push_back(pool.accuracy());
      fits[2].logLikelihood += fixedLogLikelihood(condition.people, pool.accuracy());
    }
  }

  for (ReferenceFit& fit : fits) {
    fit.criteria = informationCriteria(fit.logLikelihood, fit.parameters, participants);
    fit.heldOut = heldOut;
  }
  return fits;
}

// ---- Descriptions ----------------------------------------------------------

DescriptiveFit describeAgreement(const std::vector<std::vector<double>>& learners,
                                 const std::vector<std::vector<double>>& people, int resamples,
                                 uint64_t seed) {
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
  const auto draw = [&random](const std::vector<double>& values) {
    double sum = 0;
    for (size_t i = 0; i < values.size(); ++i) sum += values[random.below(values.size())];
    return sum / static_cast<double>(values.size());
  };
  std::vector<double> rs, rmses;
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
