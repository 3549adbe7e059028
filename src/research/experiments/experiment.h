// The experiment battery: the classic artificial-language experiments run on
// simulated learners, and their agreement with the human results.
//
// An experiment is a list of conditions, each a design (a language and the
// foils its words are tested against) with the human result it gave. Every
// condition is run for N simulated learners, each with its own seed: learner
// i (from 0) of the c-th condition of the run, conditions numbered through
// the experiments in order, has seed S + c N + i. The seed draws its
// language (the words' syllables, the order of the tokens, the foils), its
// trials and, for a population, its capacities; so every model hears the
// same streams, and results do not depend on the number of threads.
//
// Every word occurs exactly its count (balanced over the tokens unless the
// design gives frequencies), in the order of the design's stream rule
// (language.h). A learner's score is the mean credit of its
// forced choices (forced_choice.h) over every word-foil pair of equal length,
// or over a trial list of a given length; its advantage is the mean cost of
// the foils minus that of the words tested (bits for the learner).
//
// Reports:
//   percent correct: the condition's mean score in percent and its standard
//     error over learners, against the human percent correct; per experiment
//     Pearson's r across conditions with a 95% bootstrap interval over the
//     simulated learners, and the RMSE in percentage points.
//   preference: the mean advantage, its standard error and t over learners
//     (a paired t: foil minus word within each learner), against the human
//     difference in looking time (foil minus word, s) and its t.
//
// Models: the learner at given capacities; a population, in which every
// learner draws its memory and focus from normal distributions of given means
// and standard deviations, truncated at 1 bit (a draw below is drawn again),
// rounded to whole bits; or a transitional-probability model whose cost of an
// item is minus its score (transitional.h), the mean measure of its pairs.
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/learner.h"
#include "research/experiments/forced_choice.h"
#include "research/experiments/language.h"
#include "research/references/transitional.h"

enum class Report { kPercentCorrect, kPreference };
template <>
inline const ChoiceTable<Report> kChoices<Report> = {{Report::kPercentCorrect, "percent-correct"},
                                                     {Report::kPreference, "preference"}};

struct Design {
  LanguageOptions language;  // its seed is the learner's; balanced unless frequencies
  Foils foils = Foils::kShiftedPartWords;
};

constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// What people did in the condition, as published.
struct HumanResult {
  long n = 0;                    // participants
  double percent = kUndefined;   // percent correct: the mean
  double sem = kUndefined;       // and its standard error
  double wordMean = kUndefined;  // preference: mean looking time to words, s
  double wordSd = kUndefined;    // its standard deviation
  double foilMean = kUndefined;  // to foils
  double foilSd = kUndefined;
  double t = kUndefined;  // the paired t statistic
};

struct Condition {
  std::string name;           // letters, digits, '.', '_' and '-' only
  double value = kUndefined;  // of the factor the experiment varies
  Design design;
  HumanResult human;
};

struct Experiment {
  std::string name;  // unique in a run; letters, digits, '.', '_' and '-' only
  std::string title, varied, citation, humanSource;
  std::string file;  // the definition it was read from
  Report report = Report::kPercentCorrect;
  std::vector<Condition> conditions;
};

enum class ModelKind { kLearner, kTransitional };
template <>
inline const ChoiceTable<ModelKind> kChoices<ModelKind> = {{ModelKind::kLearner, "learner"},
                                                           {ModelKind::kTransitional, "tp"}};

struct Model {
  std::string label;  // empty: modelLabel's
  ModelKind kind = ModelKind::kLearner;
  double memory = 150, focus = 25;   // capacities, or their means
  double memorySd = 0, focusSd = 0;  // a population when either is above 0
  TpMeasure measure = TpMeasure::kForward;
};

// "learner m=150 f=25", "population m=150 sd=40 f=25 sd=5", "tp ftp".
std::string modelLabel(const Model& model);
// Throws std::invalid_argument when a mean is below 1 or a deviation below 0.
void checkModel(const Model& model);

// The cores this process may run on (its CPU affinity, as a batch system
// sets it), at least 1.
int availableCores();

// A simulated learner's capacities (see above), from its seed.
LearnerParameters learnerCapacities(const Model& model, uint64_t seed);

struct BatteryOptions {
  int learners = 100;
  uint64_t seed = 1;
  long trials = 0;       // 0: every word-foil pair of equal length
  int threads = 0;       // 0: the cores this process may run on
  int resamples = 1000;  // of the bootstrap
  bool keep = false;     // keep each learner's stream and pairs
};

struct LearnerOutcome {
  size_t model = 0, experiment = 0, condition = 0;
  uint64_t seed = 0;
  int memory = 0, focus = 0;  // the learner's capacities; 0 for a TP model
  double score = 0, luce = kUndefined, advantage = 0;
};

struct KeptLearner {
  size_t experiment = 0, condition = 0;
  uint64_t seed = 0;
  std::string stream;  // gold format
  std::string pairs;   // pairsTsv
};

// The engine's messages during one learner's run, lines ended by "\n".
struct LearnerMessages {
  size_t experiment = 0, condition = 0;
  uint64_t seed = 0;
  std::string text;
};

struct ConditionResult {
  size_t model = 0, experiment = 0, condition = 0;
  long learners = 0;
  double mean = kUndefined, sem = kUndefined, t = kUndefined;
};

struct FitResult {
  size_t model = 0, experiment = 0;
  double r = kUndefined, low = kUndefined, high = kUndefined, rmse = kUndefined;
};

struct Battery {
  std::vector<Experiment> experiments;
  std::vector<Model> models;
  BatteryOptions options;
  std::vector<LearnerOutcome> learners;  // by model, experiment, condition, seed
  std::vector<KeptLearner> kept;         // by experiment, condition, seed
  std::vector<ConditionResult> conditions;
  std::vector<FitResult> fits;            // percent-correct experiments only
  std::vector<LearnerMessages> messages;  // of the learners that had any, in order
  double seconds = 0;
};

// Runs every condition of the experiments for every model. progress, when
// given, hears (learners done, learners in all) from the calling thread, ten
// times a second or so; what it throws ends the run once the learners under
// way are done, and comes out of runBattery. Throws InputError (the experiment's file; the
// experiment, condition and seed in the message) when a learner's design cannot be built or tests
// no pair, std::invalid_argument for a bad model or option.
Battery runBattery(const std::vector<Experiment>& experiments, const std::vector<Model>& models,
                   const BatteryOptions& options,
                   const std::function<void(long, long)>& progress = {});

// TSV "experiment file report varied title citation human_source", the
// experiments' provenance (tabs and line ends in the texts become blanks).
std::string experimentsTsv(const Battery& battery);
// TSV "model experiment condition seed memory focus score luce advantage".
std::string learnersTsv(const Battery& battery);
// TSV "model experiment condition value learners measure model_mean
// model_sem model_t human_n human_mean human_sem human_t"; measure is
// percent_correct or foil_minus_word.
std::string conditionsTsv(const Battery& battery);
// TSV "model experiment conditions r r_low r_high rmse".
std::string fitTsv(const Battery& battery);
// TSV, a row per model: "model mean_r mean_rmse", then "EXPERIMENT_r
// EXPERIMENT_rmse" for each percent-correct experiment and "EXPERIMENT_t" for
// each preference one ("EXPERIMENT.CONDITION_t" for each of its conditions
// when it has several). mean_r counts an undefined r (a model whose
// condition means do not vary) as 0.
std::string comparisonTsv(const Battery& battery);

// The mean r over the percent-correct experiments (undefined counted as 0)
// and the mean RMSE, of one model.
double meanR(const Battery& battery, size_t model);
double meanRmse(const Battery& battery, size_t model);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_H_
