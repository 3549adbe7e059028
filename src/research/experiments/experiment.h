// The experiment battery: the classic artificial-language experiments run on
// simulated learners, and their agreement with the human results.
//
// An experiment is a list of conditions, each a design (a language and the
// foils its words are tested against) with the human result it gave and,
// for a percent-correct experiment with a participant table, its people one
// by one. Every condition is run for N simulated learners, each with its own
// seed (learnerSeed): the seed draws its language (the words' syllables, the
// order of the tokens, the foils), its trials, for a population its
// capacities, for PARSER its percept sizes; so every model hears the same
// streams, and results do not depend on the number of threads.
//
// Every word occurs exactly its count (balanced over the tokens unless the
// design gives frequencies), in the order of the design's stream rule
// (language.h). A learner's trials are every word-foil pair of equal length
// (forced_choice.h), or a trial list of a given length. Each model gives each
// item of a trial a graded score, kept for every trial:
//   learner  its bits (the item factorized with its final lexicon; lower is
//            better);
//   tp       its score from its pairs (models.h), trained on the learner's
//            stream or, with a data fraction, on the same design cut to
//            round(fraction x tokens) tokens (frequencies: each count so cut;
//            a word may then go unheard); an item with a syllable the model
//            never heard scores 0. A cut design that holds no token (no whole
//            sentence, or no token) leaves every trial a coin: both items 0.
//            mi's mean is taken as bits, its opposite the cost;
//   parser   its weight over the shaper's total weight, 0 when absent, after
//            one run of PARSER over the stream with percept sizes drawn from
//            the learner's seed (PerceptSizes::drawn(seed)).
// One run a simulated learner: Frank et al. (2010) average 10 runs of PARSER
// for each simulated participant; here each learner is one participant, and
// the runs' spread is the between-learner spread the likelihood weighs (more
// learners average it further).
//
// From the graded scores, for each learner:
//   score      the hard choice: the share of trials where the word costs
//              less than its foil (a tie is half); costs are bits, or minus
//              the scores;
//   luce       the mean of Luce's rule (tau 1, epsilon 0; likelihood.h);
//   advantage  the mean cost of the foils minus that of the words tested;
//   accuracy   its expected accuracy (likelihood.h) at its model's fitted
//              tau and epsilon, and held_out_accuracy at the rule fitted
//              without its experiment.
//
// The fit (when some percent-correct experiment has participants): for each
// model, tau and epsilon by maximum likelihood over those experiments
// together (fitModel; K = searched_parameters + 2), the held-out
// log-likelihood leaving each experiment out in turn (two experiments or
// more), and the three references (referenceFits). Reports:
//   percent correct: the condition's mean hard-choice score in percent and
//     its standard error over learners, against the human percent correct;
//     the mean expected accuracy and the spread (SD) of the learners'
//     against the participants'; per experiment Pearson's r and the RMSE
//     (percentage points) between the model's condition means and people's,
//     with 95% intervals over resamples of learners and of participants
//     (describeAgreement): the means are the expected accuracies at the
//     fitted rule when the model has a fit, else the hard choice; people's
//     are the kept participants' mean proportion correct, else the
//     definition's mean (resampled as it is: learners only). By word
//     length, pooled over trials, beside people's.
//   preference: the mean advantage, its standard error and Cohen's d over
//     learners (mean / sample SD of the paired difference, foil minus word),
//     against the human difference in looking time (foil minus word, s) and
//     its d = t / sqrt(n).
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "model/parameters.h"
#include "research/experiments/forced_choice.h"
#include "research/experiments/language.h"
#include "research/experiments/likelihood.h"
#include "research/experiments/models.h"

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
  // The participant table's rows of this condition (attachParticipants),
  // kept or not, in the table's order; empty without a table.
  std::vector<Participant> participants;
};

struct Experiment {
  std::string name;  // unique in a run; letters, digits, '.', '_' and '-' only
  std::string title, varied, citation, humanSource;
  std::string file;          // the definition it was read from
  std::string participants;  // the participant table's file, empty without one
  Report report = Report::kPercentCorrect;
  std::vector<Condition> conditions;
};

// The rows of a participant table (tableName its file, for messages) whose
// experiment column is tableExperiment, onto the experiment's conditions by
// name; the experiment's participants becomes tableName. Throws InputError
// (the table) for a row naming no condition of the experiment, and (the
// experiment's file) for a preference experiment, no row at all, or a
// condition whose kept participants are not its human n.
void attachParticipants(Experiment* experiment, const std::vector<Participant>& table,
                        const std::string& tableName, const std::string& tableExperiment);

// Learner i (from 0) of the c-th condition of a run (conditions numbered
// through the experiments in order), N learners a condition, first seed S:
// S + c N + i (modulo 2^64).
uint64_t learnerSeed(uint64_t first, uint64_t condition, int learners, int i);

// A simulated learner's capacities (models.h), from its seed.
LearnerParameters learnerCapacities(const Model& model, uint64_t seed);

// The cores this process may run on (its CPU affinity, as a batch system
// sets it), at least 1.
int availableCores();

// Budgets: a run beyond one is refused before any work (UsageError).
constexpr long kMaxConditionTokens = 10000000;  // a learner's stream, in word tokens
constexpr double kMaxRunTokens = 1e9;           // every learner's stream of a run, together
constexpr long kMaxTrials = 1000000;            // a learner's trials
constexpr double kMaxTrialScores = 1e8;         // trials kept over learners and models
constexpr int kMaxResamples = 100000;           // of a bootstrap
constexpr double kMaxBootstrapDraws = 1e9;      // resamples x (learners + people), all models
constexpr int kMaxThreads = 256;                // whatever the cores

// Throws UsageError when the design's stream is over kMaxConditionTokens,
// before it is built.
void checkDesignBudget(const Design& design);

struct BatteryOptions {
  int learners = 100;
  uint64_t seed = 1;
  long trials = 0;       // 0: every word-foil pair of equal length
  int threads = 0;       // 0, or more than them: the cores this process may run on
  int resamples = 1000;  // of the bootstrap
  bool keep = false;     // keep each learner's stream and pairs
  RuleSearch search;     // of tau and epsilon
};

// Throws UsageError for an option out of range, a bad model (checkModel),
// two models of one label, or a run over a budget or over the lexicon's
// limit of distinct syllables (a learner model); names the experiment and
// condition where one is at fault.
void checkBattery(const std::vector<Experiment>& experiments, const std::vector<Model>& models,
                  const BatteryOptions& options);

struct LearnerOutcome {
  size_t model = 0, experiment = 0, condition = 0;
  uint64_t seed = 0;
  int memory = 0, focus = 0;  // the learner's capacities; 0 for TP and PARSER
  double score = 0, luce = 0, advantage = 0;
  double accuracy = kUndefined, heldOutAccuracy = kUndefined;
  SimulatedLearner trials;  // each trial's scores: word, foil
};

// The data fractions below 1 of the models, each once, in the models' order:
// a kept learner's cut streams, in that order.
std::vector<double> keptFractions(const std::vector<Model>& models);

struct KeptLearner {
  size_t experiment = 0, condition = 0;
  uint64_t seed = 0;
  std::string stream;            // gold format
  std::string pairs;             // pairsTsv
  std::vector<std::string> cut;  // by keptFractions: the cut design's stream ("" without a token)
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
  double mean = kUndefined, sem = kUndefined, d = kUndefined;  // hard choice, %; or advantage
  double accuracy = kUndefined, sd = kUndefined;  // expected accuracy at the fit, %: mean, SD
  double humanSd = kUndefined;                    // of the kept participants' percent correct
};

// A model's likelihood fit, when the run has participants.
struct LikelihoodResult {
  bool fitted = false;
  bool heldOut = false;                // two experiments or more
  std::vector<size_t> experiments;     // the battery's experiments fitted
  std::vector<long> participants;      // their kept participants
  ModelFit fit;                        // parts by fitted experiment when heldOut
  std::vector<double> logLikelihoods;  // by fitted experiment, at the joint rule
};

// r and RMSE of one model (or reference) in one percent-correct experiment.
struct FitResult {
  size_t model = 0, experiment = 0;
  bool fitted = false;  // the expected accuracies at the fit, or the hard choice
  DescriptiveFit agreement;
};

struct ReferenceResult {
  ReferenceFit fit;                  // its parts by fitted experiment
  std::vector<FitResult> agreement;  // by fitted experiment (model unused)
};

// Accuracy by word length: syllables 0 for all lengths together.
struct LengthResult {
  size_t model = 0, experiment = 0;
  int syllables = 0;
  long learners = 0, trials = 0;  // the learners' trials of that length
  double choice = kUndefined;     // % of those trials chosen right (a tie half)
  double accuracy = kUndefined;   // % expected at the fit, pooled over the trials
  double sd = kUndefined;         // over learners of their expected accuracy there, %
  double sampledSd = kUndefined;  // the SD people's proportions would show (see lengthsTsv)
  long participants = 0, humanTrials = 0;
  double humanPercent = kUndefined, humanSd = kUndefined;
};

struct Battery {
  std::vector<Experiment> experiments;
  std::vector<Model> models;
  BatteryOptions options;
  std::vector<LearnerOutcome> learners;          // by model, experiment, condition, seed
  std::vector<std::vector<int>> trialSyllables;  // by experiment, condition, seed: each trial's
  std::vector<KeptLearner> kept;                 // by experiment, condition, seed
  std::vector<ConditionResult> conditions;       // by model, experiment, condition
  std::vector<LikelihoodResult> likelihoods;     // by model
  std::vector<FitResult> fits;                   // by model, percent-correct experiment
  std::vector<ReferenceResult> references;       // the three, when the run has participants
  std::vector<LengthResult> lengths;             // by model, percent-correct experiment, length
  std::vector<LearnerMessages> messages;         // of the learners that had any, in order
  double seconds = 0;
};

// Runs every condition of the experiments for every model, then fits and
// summarises. progress, when given, hears (learners done, learners in all)
// from the calling thread, ten times a second or so; what it throws ends the
// run once the learners under way are done, and comes out of runBattery.
// Threads that cannot be started are done without (the calling thread works
// when none can). Throws checkBattery's errors before any work; InputError
// (the experiment's file; the experiment, condition and seed in the message)
// when a learner's design cannot be built or tests no pair.
Battery runBattery(const std::vector<Experiment>& experiments, const std::vector<Model>& models,
                   const BatteryOptions& options,
                   const std::function<void(long, long)>& progress = {});

// TSV "experiment file report varied title citation human_source", the
// experiments' provenance (tabs and line ends in the texts become blanks).
std::string experimentsTsv(const Battery& battery);
// TSV "model experiment condition seed memory focus score luce advantage
// accuracy held_out_accuracy"; memory and focus NA for TP and PARSER,
// accuracy NA without a fit, held_out_accuracy NA outside a held-out fit.
std::string learnersTsv(const Battery& battery);
// TSV "model experiment condition value learners measure model_mean
// model_sem model_d human_n human_mean human_sem human_d model_accuracy
// model_sd human_sd"; measure is percent_correct or foil_minus_word.
std::string conditionsTsv(const Battery& battery);
// TSV "model kind experiment conditions participants parameters tau epsilon
// tau_at_bound log_likelihood aic bic held_out held_out_tau held_out_epsilon
// predicted r r_low r_high rmse rmse_low rmse_high", for each model and then
// each reference (kind reference): a row of the joint fit (experiment "*":
// tau, epsilon, the log-likelihood over the fitted experiments, K, AIC,
// BIC, the held-out sum), when there is one, then a row per percent-correct
// experiment (its share of the log-likelihood, its held-out
// log-likelihood and the rule fitted without it, its r and RMSE; predicted
// is accuracy or choice). NA where a value does not apply.
std::string fitTsv(const Battery& battery);
// TSV "model kind experiment syllables learners trials model_choice
// model_accuracy model_sd model_sd_sampled human_participants human_trials
// human_percent human_sd": a row per model, percent-correct experiment and
// word length (syllables), then one for all lengths ("all").
std::string lengthsTsv(const Battery& battery);
// TSV, a row per model and then per reference: "model kind log_likelihood aic
// bic held_out mean_r mean_rmse", then "EXPERIMENT_r EXPERIMENT_rmse" for
// each percent-correct experiment and "EXPERIMENT_d" for each preference one
// ("EXPERIMENT.CONDITION_d" for each of its conditions when it has several).
// mean_r counts an undefined r (condition means that do not vary) as 0.
std::string comparisonTsv(const Battery& battery);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_H_
