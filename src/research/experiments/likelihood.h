// The likelihood of people's forced choices under a model's simulated
// learners: the choice rule, the participant table, the fit of the rule by
// maximum likelihood, the references a model is compared with, and intervals
// for the descriptive r and RMSE.
//
// Choice rule. A simulated learner chooses the word of a trial with
//   p = epsilon / 2 + (1 - epsilon) q,
// epsilon the lapse rate (a lapse is a coin toss) and q graded by a
// temperature tau:
//   bits (the learner; lower is better): q = 1 / (1 + 2^((bits(word) - bits(foil)) / tau));
//   positive scores (TP, PARSER; higher is better, >= 0):
//     q = s_w^(1/tau) / (s_w^(1/tau) + s_f^(1/tau)).
// Both are the logistic function of z / tau, z the trial's log-odds at tau 1
// (ln 2 (bits(foil) - bits(word)), or ln s_w - ln s_f), which is how q is
// computed: no power is ever formed, so no bit difference or tiny tau
// overflows. Equal scores, both infinite or both 0 included, give q = 1/2 at
// every tau: a trial the model knows nothing about is a guess, as it is for a
// person who must answer it (Frank et al. 2010 drop PARSER's 0-0 trials; we
// keep them, so a learner's accuracy is over the trials people answered). One
// score 0 (or one infinite) gives q = 0 or 1 at every tau. tau = 1, epsilon =
// 0 is Luce's rule. A learner's expected accuracy a = epsilon / 2 +
// (1 - epsilon) mean(q), the mean of p over its trials.
//
// Likelihood. A person with k right answers out of n stands for a draw of
// one of the condition's J simulated learners:
//   L = (1/J) sum_j C(n, k) a_j^k (1 - a_j)^(n - k),
// and lnL sums ln L over the kept participants. Each learner's binomial is
// walked from its mode (where it is at least 1 / (n + 1)) by the ratios of
// neighbouring terms, so no exponential is taken per (person, learner); a
// person whose sum falls below 1e-280, or whose n exceeds 1000, is summed by
// log-sum-exp instead, with ln C(n, k) exact (a sum of logs: glibc's lgamma
// writes a global, and fits run on threads). The learners' accuracies are
// all the likelihood sees: the same accuracies, written and read back
// exactly, give the same lnL to the bit through logLikelihoodOfAccuracies.
// A learner whose accuracy is exactly 1 (tau tiny, epsilon 0) gives a person
// with a wrong answer likelihood 0.
//
// Fit. tau in [1e-3, 1e4] and epsilon in [0, 1] maximise lnL. A grid first
// (RuleSearch: log10 tau by 0.5, epsilon 0, .1, .25, .5, .75, 1), since lnL
// may have a mode at each end of tau's range. Then the profile: for a tau,
// the best epsilon by Newton's method on lnL's exact derivatives in epsilon,
// a step kept only where lnL does not fall; and tau by Brent's method on
// log10 tau between the grid's neighbours of the best point (to 1e-7), the
// bracket moved on while the maximum sits on its edge and rises. A maximum
// on an end of tau's range is taken there when lnL falls away from it, and
// flagged: the supremum may lie beyond (tau -> 0 is the hard choice, tau ->
// infinity a coin). The result is the maximum found, never below the grid's
// best, which is reported beside it. Deterministic.
//
// AIC = 2 K - 2 lnL, BIC = K ln(n) - 2 lnL, K the fitted parameters (the
// caller's count: capacities searched, tau and epsilon), n the kept
// participants. Participants, not trials: the likelihood is a product over
// people, and a person's trials are not independent given the model (they
// share the learner drawn for that person), so trials would overstate the
// independent observations and the penalty. With trials, n grows 30-fold and
// every parameter costs ln 30 = 3.4 more.
//
// Held out: each experiment in turn is left out, tau and epsilon fitted on the
// others, and its people's log-likelihood computed under that fit; the sum
// over experiments.
//
// References: one accuracy for all, one per experiment, one per condition
// with people; each its maximum-likelihood accuracy (pooled right answers
// over pooled trials), log-likelihood, AIC and BIC. None of them can predict
// an experiment it has not seen from its design, so each predicts a held-out
// experiment by the pooled accuracy of the experiments it was fitted on: the
// three share their held-out log-likelihood, the baseline a model's design-
// driven prediction must beat.
//
// Cost: ChoiceLikelihood keeps each learner's distinct log-odds and groups
// each condition's people by (n, k). A tau costs an exponential per distinct
// (learner, log-odds); an epsilon, a walk of n steps at most per learner and
// block of people. At 19 conditions x 100 learners x 12 trials and 238
// people, a fit (about 110 evaluations) takes 13 ms of one core, and fitModel
// (the fit and the three held-out fits, one grid for all) 21 ms
// (bench/likelihood_bench.cc).
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_LIKELIHOOD_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_LIKELIHOOD_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class ScoreKind {
  kBits,      // the learner's bits for an item: lower is better, any real or +-inf
  kPositive,  // a score >= 0 (TP, PARSER), +inf allowed: higher is better
};

struct ChoiceRule {
  double tau = 1;      // > 0 and finite
  double epsilon = 0;  // in [0, 1]
};

// Throws std::invalid_argument naming the bad value.
void checkChoiceRule(const ChoiceRule& rule);

// The trial's log-odds of choosing the word at tau 1, in nats (0 for equal
// scores). Throws std::invalid_argument for a NaN score, or a negative one
// of kind kPositive.
double choiceLogOdds(double word, double foil, ScoreKind kind);

// p for one trial. Throws as choiceLogOdds and checkChoiceRule.
double choiceProbability(double word, double foil, ScoreKind kind, const ChoiceRule& rule);

struct ScoredTrial {
  double word = 0, foil = 0;  // the scores of the word and of its foil
};

struct SimulatedLearner {
  ScoreKind kind = ScoreKind::kBits;
  std::vector<ScoredTrial> trials;
};

// epsilon / 2 + (1 - epsilon) mean(q): the mean of p over the trials, the
// value ChoiceLikelihood uses. Throws std::invalid_argument without a trial.
double expectedAccuracy(const SimulatedLearner& learner, const ChoiceRule& rule);

// ---- People ----------------------------------------------------------------

// A row of the participant table: TSV with a header naming the columns
// experiment, condition, participant, trials, correct, trials_2syl,
// correct_2syl, trials_3syl, correct_3syl, trials_4syl, correct_4syl, kept
// (in any order; other columns are ignored). Counts are whole numbers;
// trials at least 1; correct at most trials, and so for each length; a
// trial whose word has another length counts in the totals only (one row of
// Frank et al.'s data has two), so the lengths add up to at most the
// totals; participant is a number from 1, unique in its condition; kept is
// 0 or 1. Empty lines are skipped.
struct Participant {
  std::string experiment, condition;
  long number = 0;
  long trials = 0, correct = 0;
  std::array<long, 3> trialsByLength{}, correctByLength{};  // words of 2, 3, 4 syllables
  bool kept = true;
};

// Throws InputError naming the file, the line and the column (its number
// from 1 and its name) of the first fault; a table without a row is refused.
std::vector<Participant> parseParticipants(const std::string& text, const std::string& name);
// readInput, then parseParticipants.
std::vector<Participant> readParticipants(const std::string& path);

struct Answers {
  long trials = 0, correct = 0;
};

// The kept participants of a condition, in the table's order.
std::vector<Answers> keptAnswers(const std::vector<Participant>& table,
                                 const std::string& experiment, const std::string& condition);

// ---- Likelihood ------------------------------------------------------------

struct ConditionData {
  std::string name;
  std::vector<SimulatedLearner> learners;
  std::vector<Answers> people;  // the kept participants
};

struct ExperimentData {
  std::string name;
  std::vector<ConditionData> conditions;
};

// log (1/J) sum_j C(n, k) a_j^k (1 - a_j)^(n - k), the person's log-likelihood
// under the condition's learners' accuracies. Throws std::invalid_argument
// for no accuracy, an accuracy outside [0, 1], or not 0 <= correct <= trials,
// 1 <= trials.
double personLogLikelihood(const Answers& person, const std::vector<double>& accuracies);
// The sum over the conditions of an experiment, over its people, in the order
// ChoiceLikelihood adds them: accuracies[c] the learners' of condition c,
// people[c] its people. Throws as personLogLikelihood, or for lists of
// different lengths.
double logLikelihoodOfAccuracies(const std::vector<std::vector<double>>& accuracies,
                                 const std::vector<std::vector<Answers>>& people);

// The data of a fit, prepared once: each learner's distinct log-odds and
// their counts, each condition's people grouped by (n, k). Throws
// std::invalid_argument for no experiment, a learner without a trial, a bad
// score, a person as personLogLikelihood refuses, or a condition with people
// and no learner.
class ChoiceLikelihood {
 public:
  explicit ChoiceLikelihood(const std::vector<ExperimentData>& experiments);

  size_t experiments() const { return experimentNames_.size(); }
  const std::string& experimentName(size_t e) const { return experimentNames_[e]; }
  // Kept participants of experiment e.
  long participants(size_t e) const { return participants_[e]; }
  long participants() const;

  // Each experiment's log-likelihood under the rule.
  std::vector<double> logLikelihoods(const ChoiceRule& rule) const;
  // Their sum over all experiments.
  double logLikelihood(const ChoiceRule& rule) const;
  // The learners' expected accuracies: [experiment][condition][learner].
  std::vector<std::vector<std::vector<double>>> accuracies(const ChoiceRule& rule) const;

  // The pieces of logLikelihoods, for a search that keeps tau while it
  // moves epsilon: experiment e's learners' mean q at tau, in order, and
  // experiment e's log-likelihood from them, with (derivatives) its first
  // and second derivatives in epsilon.
  struct Curve {
    double value = 0, slope = 0, curvature = 0;
  };
  std::vector<double> meanQ(size_t e, double tau) const;
  Curve experimentCurve(size_t e, double epsilon, const std::vector<double>& meanQ,
                        bool derivatives) const;

 private:
  struct Prepared;  // the people, grouped by (n, k)
  struct Condition {
    size_t learnerBegin, learnerEnd, blockBegin, blockEnd;
  };

  std::shared_ptr<Prepared> prepared_;
  std::vector<std::string> experimentNames_;
  std::vector<long> participants_;
  std::vector<size_t> conditionBegin_;  // experiment e's conditions: [begin[e], begin[e + 1])
  std::vector<Condition> conditions_;
  std::vector<size_t> oddsBegin_;  // learner j's log-odds: [begin[j], begin[j + 1])
  std::vector<double> odds_, oddsCount_, trials_;
};

// ---- Fit -------------------------------------------------------------------

// The search's box and grid. The grid: log10 tau from low to high by step,
// each with every epsilon.
struct RuleSearch {
  double log10TauLow = -3, log10TauHigh = 4, log10TauStep = 0.5;
  std::vector<double> epsilons = {0, 0.1, 0.25, 0.5, 0.75, 1};
};

struct RuleFit {
  ChoiceRule rule;
  double logLikelihood = 0;
  ChoiceRule gridRule;  // the grid's best point, where the refinement began
  double gridLogLikelihood = 0;
  bool tauAtBound = false;  // tau on an end of its range
  long evaluations = 0;     // of the log-likelihood, grid included
};

// The maximum-likelihood tau and epsilon over the given experiments (indices
// into data; all of them when empty). Throws std::invalid_argument for an
// index out of range or a bad search.
RuleFit fitChoiceRule(const ChoiceLikelihood& data, const std::vector<size_t>& experiments = {},
                      const RuleSearch& search = {});

struct Criteria {
  double aic = 0, bic = 0;
};

// parameters >= 0, participants >= 1; throws std::invalid_argument else.
Criteria informationCriteria(double logLikelihood, int parameters, long participants);

struct HeldOutPart {
  ChoiceRule rule;           // fitted without the experiment
  double logLikelihood = 0;  // of the experiment's people under it
};

struct ModelFit {
  RuleFit fit;  // over every experiment
  int parameters = 0;
  long participants = 0;
  Criteria criteria;
  double heldOut = 0;              // the sum of the parts
  std::vector<HeldOutPart> parts;  // by experiment left out
};

// The fit over every experiment, its criteria with searchedParameters + 2
// parameters (the capacities searched outside, then tau and epsilon), and the
// held-out log-likelihood. Throws std::invalid_argument with fewer than two
// experiments or searchedParameters < 0.
ModelFit fitModel(const ChoiceLikelihood& data, int searchedParameters,
                  const RuleSearch& search = {});

// ---- References ------------------------------------------------------------

enum class ReferenceKind { kOneAccuracy, kPerExperiment, kPerCondition };

// "one accuracy", "per experiment", "per condition".
const char* referenceName(ReferenceKind kind);

struct ReferenceFit {
  ReferenceKind kind = ReferenceKind::kOneAccuracy;
  int parameters = 0;  // 1, the experiments, the conditions with people
  // One; by experiment; by condition through the experiments (NaN where a
  // condition has no people).
  std::vector<double> accuracies;
  double logLikelihood = 0;  // the sum of the experiments' parts, in order
  Criteria criteria;
  double heldOut = 0;  // each experiment predicted by the others' pooled accuracy; NaN for one
  // By experiment: its people's log-likelihood (one accuracy, per
  // experiment: all its people at the accuracy; per condition: the sum over
  // its conditions with people, in order, each at its own), and held out.
  std::vector<double> experimentLogLikelihoods, experimentHeldOut;
};

// The three references, in the order of ReferenceKind, from the people of
// the experiments (their learners are not read). With one experiment there
// is nothing to hold out (NaN). Throws std::invalid_argument without an
// experiment, for an experiment without people, or a person as
// personLogLikelihood refuses.
std::vector<ReferenceFit> referenceFits(const std::vector<ExperimentData>& experiments);

// ---- Descriptions ----------------------------------------------------------

struct DescriptiveFit {
  double r = 0, rLow = 0, rHigh = 0;  // Pearson r of the condition means; 95% interval
  double rmse = 0, rmseLow = 0, rmseHigh = 0;
};

// r and RMSE between the conditions' mean over simulated learners
// (learners[c]) and their mean over people (people[c], each participant's
// value in the same unit), with percentile intervals over resamples that
// draw, condition by condition, learners and then people with replacement
// (as many as there are; a single value stays, drawing nothing, so that
// with one mean for people r's interval is bootstrapPearson's); a resample
// where r is undefined counts for the RMSE only. Seeded (splitmix64): the
// same input gives the same intervals.
// Undefined values are NaN. Throws std::invalid_argument for lists of
// different lengths, a condition without learners or people, or resamples < 1.
DescriptiveFit describeAgreement(const std::vector<std::vector<double>>& learners,
                                 const std::vector<std::vector<double>>& people, int resamples,
                                 uint64_t seed);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_LIKELIHOOD_H_
