#include "research/experiments/experiment.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "research/core/json.h"
#include "research/core/numbers.h"
#include "research/experiments/agreement.h"
#include "research/learner/item_measures.h"
#include "research/learner/run.h"

namespace {

// Separate sequences drawn from a learner's seed, beside its language's.
enum Stream : uint64_t { kCapacityStream = 11, kTrialStream = 12, kBootstrapStream = 13 };

uint64_t streamSeed(uint64_t seed, Stream stream) {
  Random mixer(seed ^ (stream * 0xa0761d6478bd642fULL));
  return mixer.next();
}

std::string number(double value) { return std::isnan(value) ? "NA" : exactNumber(value); }

std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A standard normal deviate (Box-Muller), from two uniforms in (0, 1].
double normal(Random& random) {
  const double u1 = (static_cast<double>(random.next() >> 11) + 1) * 0x1.0p-53;
  const double u2 = (static_cast<double>(random.next() >> 11) + 1) * 0x1.0p-53;
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

int capacity(double mean, double sd, Random& random) {
  double x;
  do {
    x = mean + sd * normal(random);
  } while (x < 1);
  return static_cast<int>(std::lround(x));
}

// One simulated learner's work: its language, its pairs, every model's choices.
struct Job {
  size_t experiment, condition;
  uint64_t seed;
};

struct JobResult {
  std::vector<LearnerOutcome> outcomes;  // one a model
  KeptLearner kept;
  std::string messages;
  std::exception_ptr error;
};

std::string where(const Experiment& experiment, const Condition& condition) {
  return experiment.name + ", condition " + condition.name;
}

// The items of the set, each once, in order.
std::vector<TestItem> itemsOf(const TestSet& set) {
  std::vector<TestItem> items;
  std::set<std::string> seen;
  for (const std::string& word : set.words) {
    if (seen.insert(word).second) items.push_back({word, "word"});
  }
  for (const std::string& foil : set.foils) {
    if (seen.insert(foil).second) items.push_back({foil, "foil"});
  }
  return items;
}

// The cost of each item under one model; bits for the learner.
std::map<std::string, double> costs(const Model& model, const Corpus& corpus,
                                    const std::vector<TestItem>& items, uint64_t seed,
                                    LearnerOutcome* outcome, std::ostream& messages) {
  std::map<std::string, double> cost;
  if (model.kind == ModelKind::kTransitional) {
    const TransitionalModel tp(corpus);
    for (const TpItemScore& score : tp.scoreItems(items, {model.measure})) {
      if (!score.defined) throw LanguageError("test item " + score.item.item + " has no score");
      cost[score.item.item] = -score.score;
    }
    return cost;
  }
  RunOptions run;
  run.parameters = learnerCapacities(model, seed);
  outcome->memory = run.parameters.memory;
  outcome->focus = run.parameters.focus;
  const Run learned = learnCorpus(corpus, run, "stream", messages);
  for (const TestItemMeasure& measure : measureTestItems(*learned.learner, items)) {
    if (!measure.heard) throw LanguageError("test item " + measure.item.item + " was never heard");
    cost[measure.item.item] = measure.bits;
  }
  return cost;
}

JobResult runJob(const Job& job, const std::vector<Experiment>& experiments,
                 const std::vector<Model>& models, const BatteryOptions& options) {
  JobResult result;
  const Experiment& experiment = experiments[job.experiment];
  const Condition& condition = experiment.conditions[job.condition];
  try {
    LanguageOptions languageOptions = condition.design.language;
    languageOptions.seed = job.seed;
    if (languageOptions.frequencies.empty()) languageOptions.balanced = true;
    const Language language = makeLanguage(languageOptions);
    const TestSet set = languageTestSet(language, condition.design.foils, job.seed);
    std::vector<ChoicePair> pairs = choicePairs(set);
    if (pairs.empty()) throw LanguageError("no word and foil of the same length");
    if (options.trials > 0) {
      pairs = drawTrials(pairs, options.trials, streamSeed(job.seed, kTrialStream));
    }
    const Corpus corpus = languageCorpus(language);
    if (options.keep) {
      result.kept = {job.experiment, job.condition, job.seed, toGoldText(corpus), pairsTsv(pairs)};
    }
    const std::vector<TestItem> items = itemsOf(set);
    std::ostringstream messages;
    for (size_t m = 0; m < models.size(); ++m) {
      LearnerOutcome outcome;
      outcome.model = m;
      outcome.experiment = job.experiment;
      outcome.condition = job.condition;
      outcome.seed = job.seed;
      const std::map<std::string, double> cost =
          costs(models[m], corpus, items, job.seed, &outcome, messages);
      double credit = 0, luce = 0;
      for (const ChoicePair& pair : pairs) {
        credit += choiceCredit(cost.at(pair.word), cost.at(pair.foil));
        luce += luceProbability(cost.at(pair.word), cost.at(pair.foil));
      }
      outcome.score = credit / static_cast<double>(pairs.size());
      if (models[m].kind == ModelKind::kLearner) {
        outcome.luce = luce / static_cast<double>(pairs.size());
      }
      std::vector<double> wordCosts, foilCosts;
      for (const std::string& word : set.words) wordCosts.push_back(cost.at(word));
      for (const std::string& foil : set.foils) foilCosts.push_back(cost.at(foil));
      outcome.advantage = exactMean(foilCosts) - exactMean(wordCosts);
      result.outcomes.push_back(outcome);
    }
    result.messages = messages.str();
  } catch (const LanguageError& e) {
    result.error = std::make_exception_ptr(InputError(
        experiment.file, 0,
        where(experiment, condition) + ", seed " + std::to_string(job.seed) + ": " + e.what()));

  } catch (...) {
    result.error = std::current_exception();
  }
  return result;
}

std::vector<JobResult> runJobs(const std::vector<Job>& jobs,
                               const std::vector<Experiment>& experiments,
                               const std::vector<Model>& models, const BatteryOptions& options,
                               const std::function<void(long, long)>& progress) {
  std::vector<JobResult> results(jobs.size());
  std::atomic<size_t> next{0};
  std::atomic<long> done{0};
  std::atomic<bool> stop{false};
  auto work = [&]() {
    for (size_t j = next++; j < jobs.size() && !stop; j = next++) {
      results[j] = runJob(jobs[j], experiments, models, options);
      ++done;
    }
  };
  const int wanted = options.threads > 0 ? options.threads : availableCores();
  const int threads = std::max(1, std::min<int>(wanted, static_cast<int>(jobs.size())));
  std::vector<std::thread> workers;
  if (!progress) {
    for (int t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    return results;
  }
  // The calling thread reports while the others learn; when the report
  // throws (an interrupt, say), the workers finish their learner and stop.
  for (int t = 0; t < threads; ++t) workers.emplace_back(work);
  const long total = static_cast<long>(jobs.size());
  try {
    while (done.load() < total) {
      progress(done.load(), total);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    progress(total, total);
  } catch (...) {
    stop = true;
    for (std::thread& worker : workers) worker.join();
    throw;
  }
  for (std::thread& worker : workers) worker.join();
  return results;
}

std::vector<double> scoresOf(const Battery& battery, size_t model, size_t experiment,
                             size_t condition, bool percent) {
  std::vector<double> values;
  for (const LearnerOutcome& o : battery.learners) {
    if (o.model == model && o.experiment == experiment && o.condition == condition) {
      values.push_back(percent ? 100 * o.score : o.advantage);
    }
  }
  return values;
}

void summarize(Battery* battery) {
  for (size_t m = 0; m < battery->models.size(); ++m) {
    for (size_t e = 0; e < battery->experiments.size(); ++e) {
      const Experiment& experiment = battery->experiments[e];
      const bool percent = experiment.report == Report::kPercentCorrect;
      std::vector<std::vector<double>> scores;
      std::vector<double> means, human;
      for (size_t c = 0; c < experiment.conditions.size(); ++c) {
        scores.push_back(scoresOf(*battery, m, e, c, percent));
        ConditionResult result;
        result.model = m;
        result.experiment = e;
        result.condition = c;
        result.learners = static_cast<long>(scores.back().size());
        result.mean = mean(scores.back());
        result.sem = standardError(scores.back());
        if (!percent) result.t = tStatistic(scores.back());
        battery->conditions.push_back(result);
        means.push_back(result.mean);
        human.push_back(experiment.conditions[c].human.percent);
      }
      if (!percent) continue;
      FitResult fit;
      fit.model = m;
      fit.experiment = e;
      fit.r = pearson(means, human);
      fit.rmse = rootMeanSquaredError(means, human);
      if (!std::isnan(fit.r)) {
        const uint64_t seed = streamSeed(battery->options.seed ^ (m << 32) ^ e, kBootstrapStream);
        const Interval interval = bootstrapPearson(scores, human, battery->options.resamples, seed);
        fit.low = interval.low;
        fit.high = interval.high;
      }
      battery->fits.push_back(fit);
    }
  }
}

const FitResult* fitOf(const Battery& battery, size_t model, size_t experiment) {
  for (const FitResult& fit : battery.fits) {
    if (fit.model == model && fit.experiment == experiment) return &fit;
  }
  return nullptr;
}

const ConditionResult* conditionOf(const Battery& battery, size_t model, size_t experiment,
                                   size_t condition) {
  for (const ConditionResult& result : battery.conditions) {
    if (result.model == model && result.experiment == experiment && result.condition == condition) {
      return &result;
    }
  }
  return nullptr;
}

}  // namespace

std::string modelLabel(const Model& model) {
  if (!model.label.empty()) return model.label;
  if (model.kind == ModelKind::kTransitional) return std::string("tp ") + choiceName(model.measure);
  if (model.memorySd > 0 || model.focusSd > 0) {
    return "population m=" + shortNumber(model.memory) + " sd=" + shortNumber(model.memorySd) +
           " f=" + shortNumber(model.focus) + " sd=" + shortNumber(model.focusSd);
  }
  return "learner m=" + shortNumber(model.memory) + " f=" + shortNumber(model.focus);
}

void checkModel(const Model& model) {
  if (model.kind == ModelKind::kTransitional) return;
  if (!(model.memory >= 1) || !(model.focus >= 1)) {
    throw std::invalid_argument("memory and focus must be at least 1 bit");
  }
  if (!(model.memorySd >= 0) || !(model.focusSd >= 0)) {
    throw std::invalid_argument("standard deviations must not be negative");
  }
}

int availableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

LearnerParameters learnerCapacities(const Model& model, uint64_t seed) {
  Random random(streamSeed(seed, kCapacityStream));
  LearnerParameters parameters;
  parameters.memory = capacity(model.memory, model.memorySd, random);
  parameters.focus = capacity(model.focus, model.focusSd, random);
  return parameters;
}

Battery runBattery(const std::vector<Experiment>& experiments, const std::vector<Model>& models,
                   const BatteryOptions& options, const std::function<void(long, long)>& progress) {
  if (options.learners < 1) throw std::invalid_argument("learners must be at least 1");
  if (options.trials < 0) throw std::invalid_argument("trials must not be negative");
  if (options.resamples < 1) throw std::invalid_argument("resamples must be at least 1");
  if (options.threads < 0) throw std::invalid_argument("threads must not be negative");
  if (models.empty()) throw std::invalid_argument("no model");
  for (const Model& model : models) checkModel(model);
  const auto started = std::chrono::steady_clock::now();
  Battery battery;
  battery.experiments = experiments;
  battery.models = models;
  battery.options = options;
  std::vector<Job> jobs;
  uint64_t c = 0;
  for (size_t e = 0; e < experiments.size(); ++e) {
    for (size_t k = 0; k < experiments[e].conditions.size(); ++k, ++c) {
      for (int i = 0; i < options.learners; ++i) {
        jobs.push_back({e, k, options.seed + c * static_cast<uint64_t>(options.learners) + i});
      }
    }
  }
  std::vector<JobResult> results = runJobs(jobs, experiments, models, options, progress);
  for (JobResult& result : results) {
    if (result.error) std::rethrow_exception(result.error);
  }
  for (size_t m = 0; m < models.size(); ++m) {
    for (const JobResult& result : results) battery.learners.push_back(result.outcomes[m]);
  }
  for (size_t j = 0; j < jobs.size(); ++j) {
    if (options.keep) battery.kept.push_back(std::move(results[j].kept));
    if (!results[j].messages.empty()) {
      battery.messages.push_back(
          {jobs[j].experiment, jobs[j].condition, jobs[j].seed, results[j].messages});
    }
  }
  summarize(&battery);
  battery.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return battery;
}

std::string experimentsTsv(const Battery& battery) {
  const auto field = [](std::string text) {
    for (char& c : text) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
  };
  std::string tsv = "experiment\tfile\treport\tvaried\ttitle\tcitation\thuman_source\n";
  for (const Experiment& e : battery.experiments) {
    tsv += e.name + '\t' + field(e.file) + '\t' + choiceName(e.report) + '\t' + field(e.varied) +
           '\t' + field(e.title) + '\t' + field(e.citation) + '\t' + field(e.humanSource) + '\n';
  }
  return tsv;
}

std::string learnersTsv(const Battery& battery) {
  std::string tsv = "model\texperiment\tcondition\tseed\tmemory\tfocus\tscore\tluce\tadvantage\n";
  for (const LearnerOutcome& o : battery.learners) {
    const Experiment& experiment = battery.experiments[o.experiment];
    const bool tp = battery.models[o.model].kind == ModelKind::kTransitional;
    tsv += modelLabel(battery.models[o.model]) + '\t' + experiment.name + '\t' +
           experiment.conditions[o.condition].name + '\t' + std::to_string(o.seed) + '\t' +
           (tp ? "NA" : std::to_string(o.memory)) + '\t' + (tp ? "NA" : std::to_string(o.focus)) +
           '\t' + number(o.score) + '\t' + number(o.luce) + '\t' + number(o.advantage) + '\n';
  }
  return tsv;
}

std::string conditionsTsv(const Battery& battery) {
  std::string tsv =
      "model\texperiment\tcondition\tvalue\tlearners\tmeasure\tmodel_mean\tmodel_sem\tmodel_t\t"
      "human_n\thuman_mean\thuman_sem\thuman_t\n";
  for (const ConditionResult& result : battery.conditions) {
    const Experiment& experiment = battery.experiments[result.experiment];
    const Condition& condition = experiment.conditions[result.condition];
    const HumanResult& human = condition.human;
    const bool percent = experiment.report == Report::kPercentCorrect;
    tsv += modelLabel(battery.models[result.model]) + '\t' + experiment.name + '\t' +
           condition.name + '\t' + number(condition.value) + '\t' +
           std::to_string(result.learners) + '\t' +
           (percent ? "percent_correct" : "foil_minus_word") + '\t' + number(result.mean) + '\t' +
           number(result.sem) + '\t' + number(result.t) + '\t' + std::to_string(human.n) + '\t' +
           number(percent ? human.percent : human.foilMean - human.wordMean) + '\t' +
           number(percent ? human.sem : kUndefined) + '\t' +
           number(percent ? kUndefined : human.t) + '\n';
  }
  return tsv;
}

std::string fitTsv(const Battery& battery) {
  std::string tsv = "model\texperiment\tconditions\tr\tr_low\tr_high\trmse\n";
  for (const FitResult& fit : battery.fits) {
    const Experiment& experiment = battery.experiments[fit.experiment];
    tsv += modelLabel(battery.models[fit.model]) + '\t' + experiment.name + '\t' +
           std::to_string(experiment.conditions.size()) + '\t' + number(fit.r) + '\t' +
           number(fit.low) + '\t' + number(fit.high) + '\t' + number(fit.rmse) + '\n';
  }
  return tsv;
}

double meanR(const Battery& battery, size_t model) {
  std::vector<double> rs;
  for (const FitResult& fit : battery.fits) {
    if (fit.model == model) rs.push_back(std::isnan(fit.r) ? 0.0 : fit.r);
  }
  return mean(rs);
}

double meanRmse(const Battery& battery, size_t model) {
  std::vector<double> rmses;
  for (const FitResult& fit : battery.fits) {
    if (fit.model == model) rmses.push_back(fit.rmse);
  }
  return mean(rmses);
}

std::string comparisonTsv(const Battery& battery) {
  std::string tsv = "model\tmean_r\tmean_rmse";
  for (const Experiment& experiment : battery.experiments) {
    if (experiment.report == Report::kPercentCorrect) {
      tsv += '\t' + experiment.name + "_r\t" + experiment.name + "_rmse";
    } else if (experiment.conditions.size() == 1) {
      tsv += '\t' + experiment.name + "_t";
    } else {
      for (const Condition& condition : experiment.conditions) {
        tsv += '\t' + experiment.name + "." + condition.name + "_t";
      }
    }
  }
  tsv += '\n';
  for (size_t m = 0; m < battery.models.size(); ++m) {
    tsv += modelLabel(battery.models[m]) + '\t' + number(meanR(battery, m)) + '\t' +
           number(meanRmse(battery, m));
    for (size_t e = 0; e < battery.experiments.size(); ++e) {
      if (battery.experiments[e].report == Report::kPercentCorrect) {
        const FitResult* fit = fitOf(battery, m, e);
        tsv += '\t' + number(fit->r) + '\t' + number(fit->rmse);
      } else {
        for (size_t c = 0; c < battery.experiments[e].conditions.size(); ++c) {
          tsv += '\t' + number(conditionOf(battery, m, e, c)->t);
        }
      }
    }
    tsv += '\n';
  }
  return tsv;
}
