// The cost of the likelihood fit (src/research/experiments/likelihood.h) at
// the size of the Frank et al. (2010) battery: 19 conditions (8, 6 and 5 in
// three experiments), 100 simulated learners a condition, 12 trials a learner
// (--trials), and the people of a participant table or, without one, 12
// synthetic people a condition answering 30 trials.
//
//   cmake --build build --target likelihood_bench
//   build/likelihood_bench [--trials 12] [--settings 400] [--chance -1 1]
//                                  [PARTICIPANTS.tsv]
//
// Each setting stands for one model setting on one seed set: fresh learners
// (bits drawn so that a condition's learners are partly at chance, partly
// near ceiling, as the learner's are), its data prepared, then (1) the fit of
// tau and epsilon, (2) the fit with the held-out fits (fitModel). Prints the
// wall time of each on one core, and the fits of the first setting.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "research/core/random.h"
#include "research/experiments/likelihood.h"

namespace {

double uniform(Random& random) { return static_cast<double>(random.next() >> 11) * 0x1p-53; }

const int kConditions[] = {8, 6, 5};

// Learners who know the words have foils dearer by 4 to 20 bits; the others
// by chance.low to chance.high bits (-1 to 1: the fit runs to tau's lower end,
// the hard choice; -0.5 to 1.5: its maximum is inside).
struct Span {
  double low = -1, high = 1;
};

std::vector<ExperimentData> setting(uint64_t seed, int trials, Span chance,
                                    const std::vector<Participant>& table) {
  Random random(seed);
  std::vector<ExperimentData> experiments;
  int index = 0;
  for (int e = 0; e < 3; ++e) {
    ExperimentData experiment;
    experiment.name = "E" + std::to_string(e + 1);
    for (int c = 0; c < kConditions[e]; ++c, ++index) {
      ConditionData condition;
      condition.name = std::to_string(c + 1);
      const double learned = 0.2 + 0.6 * uniform(random);  // share of learners near ceiling
      for (int j = 0; j < 100; ++j) {
        SimulatedLearner learner;
        const bool knows = uniform(random) < learned;
        for (int t = 0; t < trials; ++t) {
          const double foil = knows ? 4 + 16 * uniform(random)
                                    : chance.low + (chance.high - chance.low) * uniform(random);
          learner.trials.push_back({10, 10 + foil});
        }
        condition.learners.push_back(learner);
      }
      if (table.empty()) {
        for (int i = 0; i < 12; ++i) {
          const double a = 0.5 + 0.45 * uniform(random);
          long right = 0;
          for (int t = 0; t < 30; ++t) right += uniform(random) < a;
          condition.people.push_back({30, right});
        }
      }
      experiment.conditions.push_back(condition);
    }
    experiments.push_back(experiment);
  }
  if (!table.empty()) {
    // The table's conditions in their order of first appearance, kept people only.
    std::vector<std::pair<std::string, std::string>> order;
    for (const Participant& p : table) {
      if (order.empty() || order.back() != std::make_pair(p.experiment, p.condition)) {
        order.emplace_back(p.experiment, p.condition);
      }
    }
    if (order.size() != 19) {
      std::fprintf(stderr, "the table has %zu conditions, not 19\n", order.size());
      std::exit(1);
    }
    int k = 0;
    for (ExperimentData& experiment : experiments) {
      for (ConditionData& condition : experiment.conditions) {
        condition.people = keptAnswers(table, order[k].first, order[k].second);
        ++k;
      }
    }
  }
  return experiments;
}

// Wall and processor seconds since a start: on a shared machine the wall
// time also counts the others' work.
struct Clock {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  double wallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  }
  double cpuSeconds() const { return static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

}  // namespace

int main(int argc, char** argv) {
  int trials = 12, settings = 400;
  Span chance;
  std::string tablePath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--trials" && i + 1 < argc) {
      trials = std::atoi(argv[++i]);
    } else if (arg == "--settings" && i + 1 < argc) {
      settings = std::atoi(argv[++i]);
    } else if (arg == "--chance" && i + 2 < argc) {
      chance.low = std::atof(argv[++i]);
      chance.high = std::atof(argv[++i]);
    } else if (arg.rfind("--", 0) == 0) {
      std::fprintf(stderr,
                   "usage: likelihood_bench [--trials N] [--settings N] [--chance LOW HIGH] "
                   "[PARTICIPANTS.tsv]\n");
      return 2;
    } else {
      tablePath = arg;
    }
  }
  std::vector<Participant> table;
  if (!tablePath.empty()) table = readParticipants(tablePath);

  std::vector<std::vector<ExperimentData>> data;
  for (int s = 0; s < settings; ++s) data.push_back(setting(1000 + s, trials, chance, table));
  long people = 0;
  for (const ExperimentData& e : data[0]) {
    for (const ConditionData& c : e.conditions) people += static_cast<long>(c.people.size());
  }
  std::printf("%d settings, 19 conditions x 100 learners x %d trials, %ld people\n", settings,
              trials, people);

  Clock clock;
  long evaluations = 0;
  RuleFit first;
  for (int s = 0; s < settings; ++s) {
    const RuleFit fit = fitChoiceRule(ChoiceLikelihood(data[s]));
    evaluations += fit.evaluations;
    if (s == 0) first = fit;
  }
  std::printf(
      "fit of tau and epsilon: %d settings in %.2f s processor (%.2f ms each), %.2f s wall; "
      "%.0f evaluations each\n",
      settings, clock.cpuSeconds(), 1000 * clock.cpuSeconds() / settings, clock.wallSeconds(),
      static_cast<double>(evaluations) / settings);
  std::printf(
      "  first setting: tau %.6g%s epsilon %.6g lnL %.10g (grid: tau %.6g epsilon %.6g lnL "
      "%.10g)\n",
      first.rule.tau, first.tauAtBound ? " (on its bound)" : "", first.rule.epsilon,
      first.logLikelihood, first.gridRule.tau, first.gridRule.epsilon, first.gridLogLikelihood);

  clock = Clock();
  evaluations = 0;
  ModelFit model;
  for (int s = 0; s < settings; ++s) {
    const ModelFit fit = fitModel(ChoiceLikelihood(data[s]), 2);
    evaluations += fit.fit.evaluations;
    if (s == 0) model = fit;
  }
  std::printf(
      "fit and held-out fits: %d settings in %.2f s processor (%.2f ms each), %.2f s wall; "
      "%.0f evaluations each\n",
      settings, clock.cpuSeconds(), 1000 * clock.cpuSeconds() / settings, clock.wallSeconds(),
      static_cast<double>(evaluations) / settings);
  std::printf("  first setting: lnL %.10g AIC %.10g BIC %.10g held-out %.10g\n",
              model.fit.logLikelihood, model.criteria.aic, model.criteria.bic, model.heldOut);

  clock = Clock();
  const std::vector<ReferenceFit> references = referenceFits(data[0]);
  const double referenceSeconds = clock.wallSeconds();
  for (const ReferenceFit& r : references) {
    std::printf("reference %s: lnL %.10g AIC %.10g BIC %.10g held-out %.10g\n",
                referenceName(r.kind), r.logLikelihood, r.criteria.aic, r.criteria.bic, r.heldOut);
  }
  std::printf("references: %.3f ms\n", 1000 * referenceSeconds);
  return 0;
}
