/*
 * Tests the choice-rule likelihood, the participant-table reader and the agreement description
 * against hand-worked numbers and synthetic data. choiceProbability turns a word score and a foil
 * score into the chance of picking the word under a rule with a sharpness tau and a lapse epsilon,
 * and expectedAccuracy averages that chance over a learner's trials. ChoiceLikelihood scores each
 * participant's right-of-trials count as a binomial mixed over a condition's learners, and sums
 * logs per experiment. The fitters, the reference fits, the held-out scores and the information
 * criteria are then checked on these sums, whose results the fits must reproduce.
 */
#include "research/experiments/likelihood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "research/core/errors.h"
#include "research/core/random.h"
#include "research/experiments/forced_choice.h"

namespace {

// Stands for infinite scores, and for the -infinity log-likelihood of impossible answers.
constexpr double kInf = INFINITY;

// Wraps trials into a learner whose scores are read as positive, so a larger score favours that
// item.
SimulatedLearner positive(std::vector<ScoredTrial> trials) {
  return {ScoreKind::kPositive, std::move(trials)};
}

TEST(ChoiceRuleTest, ProbabilitiesWorkedByHand) {
  struct Case {
    double word, foil;
    ScoreKind kind;
    ChoiceRule rule;
    double p;
  };
  const ScoreKind bits = ScoreKind::kBits, score = ScoreKind::kPositive;
  // Bits: q = 1 / (1 + 2^((word - foil) / tau)), so fewer bits win. Positive: q = w^(1/tau) /
  // (w^(1/tau) + f^(1/tau)). The lapse then gives p = epsilon / 2 + (1 - epsilon) q, for example
  // 0.15 + 0.7 * 2/3 for the fourth case.
  const Case cases[] = {
      {3, 5, bits, {1, 0}, 0.8},                   // 1 / (1 + 2^-2)
      {5, 3, bits, {1, 0}, 0.2},                   //
      {3, 5, bits, {2, 0}, 2.0 / 3},               // 1 / (1 + 2^-1)
      {3, 5, bits, {2, 0.3}, 0.15 + 0.7 * 2 / 3},  // the lapse
      {4, 4, bits, {0.01, 0}, 0.5},
      {0.6, 0.2, score, {1, 0}, 0.75},
      {0.6, 0.2, score, {0.5, 0}, 0.9},     // 0.36 / (0.36 + 0.04)
      {0.6, 0.2, score, {0.5, 0.2}, 0.82},  // 0.1 + 0.8 * 0.9
      {0, 0, score, {1, 0}, 0.5},           // no information: a guess
      {0, 0, score, {0.1, 0.4}, 0.5},
      {0, 0.3, score, {1, 0.2}, 0.1},      // q = 0 at every tau
      {0.3, 0, score, {7, 0.2}, 0.9},      // q = 1
      {kInf, kInf, score, {1, 0}, 0.5},    //
      {kInf, 5, score, {1, 0}, 1},         //
      {kInf, 0, score, {3, 0}, 1},         //
      {kInf, 3, bits, {1, 0}, 0},          // a word it cannot code
      {kInf, kInf, bits, {1, 0.5}, 0.5},   //
      {-kInf, 0, bits, {1, 0}, 1},         //
      {0, 5000, bits, {1e-3, 0}, 1},       // no overflow: 2^-5e6
      {5000, 0, bits, {1e-3, 0.5}, 0.25},  //
      {1, 2, bits, {1e-300, 0}, 1},        // tau tiny: the hard choice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.word) + " " + std::to_string(c.foil) + " tau " +
                 std::to_string(c.rule.tau) + " epsilon " + std::to_string(c.rule.epsilon));
    // The tolerance is absolute, so each expected p must be exact to about one unit in the last
    // place.
    EXPECT_NEAR(choiceProbability(c.word, c.foil, c.kind, c.rule), c.p, 1e-15);
  }
  // Scores whose powers under- or overflow: (1/3)^100 and 10^-100.
  const double q = choiceProbability(1e-300, 3e-300, score, {0.01, 0});
  // q is near 3^-100, so only a relative check means anything here.
  EXPECT_NEAR(q / std::pow(3.0, -100), 1, 1e-12);
  const double r = choiceProbability(1e299, 1e300, score, {0.01, 0});
  EXPECT_NEAR(r / 1e-100, 1, 1e-12);
  // The foil's share, about 1e-100, is far below the spacing of doubles near 1, so the answer
  // rounds to exactly 1.
  EXPECT_EQ(choiceProbability(1e300, 1e299, score, {0.01, 0}), 1);
}

// At tau 1 and no lapse, the bits rule must match luceProbability, and the positive rule the plain
// share, with 0.5 when both scores are 0.
TEST(ChoiceRuleTest, TauOneWithoutLapseIsLuce) {
  for (const auto& [word, foil] :
       std::vector<std::pair<double, double>>{{3, 5}, {12.5, 7.25}, {0, 40}, {8, 8}, {60, 2}}) {
    EXPECT_NEAR(choiceProbability(word, foil, ScoreKind::kBits, {1, 0}),
                luceProbability(word, foil), 1e-15);
    EXPECT_NEAR(choiceProbability(word, foil, ScoreKind::kPositive, {1, 0}),
                word + foil == 0 ? 0.5 : word / (word + foil), 1e-15);
  }
}

TEST(ChoiceRuleTest, RefusesWhatIsNoScoreOrNoRule) {
  // NaN is refused for either kind of score, but a negative score only for positive scores: bits
  // may be negative.
  EXPECT_THROW(choiceProbability(NAN, 1, ScoreKind::kBits, {}), std::invalid_argument);
  EXPECT_THROW(choiceProbability(1, NAN, ScoreKind::kPositive, {}), std::invalid_argument);
  EXPECT_THROW(choiceProbability(-0.5, 1, ScoreKind::kPositive, {}), std::invalid_argument);
  EXPECT_NO_THROW(choiceProbability(-0.5, 1, ScoreKind::kBits, {}));
  // Refused rules: tau that is not positive and finite, and epsilon outside [0, 1] or NaN. Epsilon
  // 1 itself is accepted, as the next test shows.
  for (const ChoiceRule& rule : std::vector<ChoiceRule>{
           {0, 0}, {-1, 0}, {kInf, 0}, {NAN, 0}, {1, -0.1}, {1, 1.5}, {1, NAN}}) {
    EXPECT_THROW(choiceProbability(1, 2, ScoreKind::kBits, rule), std::invalid_argument);
  }
  // A learner with no trial has no mean to take.
  EXPECT_THROW(expectedAccuracy(SimulatedLearner{}, {}), std::invalid_argument);
}

TEST(ChoiceRuleTest, ExpectedAccuracyIsTheMeanOfP) {
  // q = 0.8, 0.2, 0.5, 0.8: mean 0.575; with epsilon 0.2, 0.1 + 0.8 * 0.575.
  const SimulatedLearner learner{ScoreKind::kBits, {{3, 5}, {5, 3}, {4, 4}, {3, 5}}};
  EXPECT_NEAR(expectedAccuracy(learner, {1, 0}), 0.575, 1e-15);
  EXPECT_NEAR(expectedAccuracy(learner, {1, 0.2}), 0.56, 1e-15);
  // Epsilon 1 is pure guessing: exactly 0.5 whatever the trials.
  EXPECT_EQ(expectedAccuracy(learner, {1, 1}), 0.5);
}

// Two experiments, hand-sized, positive scores at tau 1 (so q = s_w / (s_w + s_f)):
//   E1 a: learners at 0.75 and 0.5; people 3/4, 4/4, 3/4.
//   E1 b: learners at (1 + 0.5) / 2 = 0.75 and (0 + 0.5) / 2 = 0.25; people 1/2, 2/2.
//   E2 c: learners at 0.9 and 0.1; people 3/3, 0/3, 2/3.
std::vector<ExperimentData> handTable() {
  // Each person is {trials, correct}. Each condition lists its learners, then its people.
  return {
      {"E1",
       {{"a", {positive({{3, 1}}), positive({{1, 1}})}, {{4, 3}, {4, 4}, {4, 3}}},
        {"b", {positive({{1, 0}, {1, 1}}), positive({{0, 1}, {1, 1}})}, {{2, 1}, {2, 2}}}}},
      {"E2", {{"c", {positive({{9, 1}}), positive({{1, 9}})}, {{3, 3}, {3, 0}, {3, 2}}}}},
  };
}

TEST(LikelihoodTest, LogLikelihoodWorkedByHand) {
  // A person's likelihood is the mean, over the condition's learners, of C(n, k) a^k (1 - a)^(n -
  // k). Logs are summed over people and conditions within each experiment.
  const ChoiceLikelihood data(handTable());
  // a: 3/4 gives mean(4 .75^3 .25, 4 .5^4) = mean(.421875, .25); 4/4 mean(.75^4, .5^4).
  const double a = 2 * std::log(0.3359375) + std::log(0.189453125);
  // b: 1/2 gives 2 .75 .25 = .375 under both; 2/2 mean(.5625, .0625).
  const double b = std::log(0.375) + std::log(0.3125);
  // c: 3/3 and 0/3 mean(.729, .001); 2/3 mean(3 .81 .1, 3 .01 .9).
  const double c = 2 * std::log(0.365) + std::log(0.135);
  const std::vector<double> lls = data.logLikelihoods({1, 0});
  ASSERT_EQ(lls.size(), 2u);
  EXPECT_NEAR(lls[0], a + b, 1e-13);
  EXPECT_NEAR(lls[1], c, 1e-13);
  EXPECT_NEAR(data.logLikelihood({1, 0}), a + b + c, 1e-13);
  // E1 has 3 + 2 = 5 people, and there are 8 in all.
  EXPECT_EQ(data.participants(0), 5);
  EXPECT_EQ(data.participants(), 8);

  // With epsilon 0.5, b's learners are at .625 and .375: 1/2 gives
  // 2 .625 .375 = .46875 under both; 2/2 mean(.390625, .140625).
  const std::vector<std::vector<std::vector<double>>> at = data.accuracies({1, 0.5});
  EXPECT_EQ(at[0][1], (std::vector<double>{0.625, 0.375}));
  // Condition a is given no people, so it adds nothing and only b's two people are scored.
  EXPECT_NEAR(logLikelihoodOfAccuracies(at[0], {{}, {{2, 1}, {2, 2}}}),
              std::log(0.46875) + std::log(0.265625), 1e-14);

  // The written accuracies give back the same numbers, to the bit.
  for (const ChoiceRule rule : {ChoiceRule{1, 0}, ChoiceRule{0.3, 0.1}, ChoiceRule{40, 0.7}}) {
    const auto accuracies = data.accuracies(rule);
    const std::vector<ExperimentData> table = handTable();
    for (size_t e = 0; e < 2; ++e) {
      std::vector<std::vector<Answers>> people;
      for (const ConditionData& condition : table[e].conditions) people.push_back(condition.people);
      // EXPECT_EQ, not NEAR: scoring through the written accuracies must take the very same
      // arithmetic path as logLikelihoods.
      EXPECT_EQ(logLikelihoodOfAccuracies(accuracies[e], people), data.logLikelihoods(rule)[e]);
    }
    EXPECT_EQ(accuracies[0][0][0], expectedAccuracy(table[0].conditions[0].learners[0], rule));
  }
  // personLogLikelihood takes one person's answers and the accuracies of the learners to mix over.
  EXPECT_NEAR(personLogLikelihood({4, 3}, {0.75, 0.5}), std::log(0.3359375), 1e-15);
  // An accuracy of 1 leaves no room for a wrong answer, and 0^0 = 1.
  EXPECT_EQ(personLogLikelihood({4, 3}, {1.0}), -kInf);
  EXPECT_EQ(personLogLikelihood({4, 4}, {1.0}), 0);
  EXPECT_EQ(personLogLikelihood({4, 0}, {0.0}), 0);
}

// The mixture as its definition reads: log mean_j C(n, k) a_j^k (1 - a_j)^(n - k)
// by log-sum-exp, with lgamma.
double plainLogLikelihood(long n, long k, const std::vector<double>& accuracies) {
  std::vector<double> terms;
  double top = -kInf;
  for (double a : accuracies) {
    // Skipping k log a when k is 0 keeps 0 * log 0 from giving NaN at a = 0. The next line does
    // the same at a = 1 when n = k.
    const double right = k == 0 ? 0 : k * std::log(a);
    const double wrong = n == k ? 0 : (n - k) * std::log1p(-a);
    terms.push_back(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + right +
                    wrong);
    top = std::max(top, terms.back());
  }
  // When every term is -infinity, t - top would be NaN, so the impossible answer is returned
  // directly.
  if (top == -kInf) return -kInf;
  double sum = 0;
  for (double t : terms) sum += std::exp(t - top);
  return top + std::log(sum / accuracies.size());
}

// The likelihood walks each learner's binomial from its mode and falls back
// on log-sum-exp where the walk underflows or C(n, k) would overflow: both
// must be the definition, at the edges most of all.
TEST(LikelihoodTest, MixtureIsItsDefinitionAtEveryEdge) {
  // Accuracies at exactly 0 and 1, within a few ulps of them, and tiny enough to underflow any
  // power, alone and mixed with ordinary ones.
  const std::vector<std::vector<double>> sets = {
      {0.5},        {0.3, 0.9, 0.99}, {1e-300, 0.5},         {1 - 1e-15, 0.2},
      {0, 1},       {0, 0.5, 1},      {1e-12, 1 - 1e-12},    {0.999999},
      {0.05, 0.95}, {1e-200},         {1 - 1e-16, 1 - 1e-13}};
  // At n = 1500, C(750 of 1500) is about 10^450, beyond the range of a double, so only a
  // log-domain sum can hold it.
  for (const long n : {1L, 2L, 5L, 30L, 31L, 200L, 1500L}) {
    for (const long k : {0L, 1L, n / 2, n - 1, n}) {
      if (k < 0 || k > n) continue;
      for (const std::vector<double>& set : sets) {
        SCOPED_TRACE("n " + std::to_string(n) + " k " + std::to_string(k) + " first a " +
                     std::to_string(set[0]));
        const double expected = plainLogLikelihood(n, k, set);
        const double got = personLogLikelihood({n, k}, set);
        // Two -infinities differ by NaN, so EXPECT_NEAR would fail. They are compared for equality
        // instead.
        if (expected == -kInf) {
          EXPECT_EQ(got, -kInf);
        } else {
          // The tolerance is relative, since log-likelihoods at n = 1500 run to the thousands.
          EXPECT_NEAR(got, expected, 1e-11 * (1 + std::fabs(expected)));
        }
      }
    }
  }
}

// Newton's steps in epsilon stand on these derivatives.
TEST(LikelihoodTest, DerivativesInEpsilonAreTheCurves) {
  std::vector<ExperimentData> table = handTable();
  // A person with none of 4 right, and a condition mixing a bits learner with a positive one, with
  // 30 and 31 trials, widen what the derivatives are checked on.
  table[0].conditions[0].people.push_back({4, 0});
  table[1].conditions.push_back(
      {"d",
       {SimulatedLearner{ScoreKind::kBits, {{3, 9}, {4, 4}, {9, 3}}}, positive({{7, 1}})},
       {{30, 21}, {30, 30}, {30, 9}, {31, 29}}});
  const ChoiceLikelihood data(table);
  for (const double tau : {0.4, 1.0, 3.0}) {
    for (const double epsilon : {0.05, 0.3, 0.8}) {
      SCOPED_TRACE("tau " + std::to_string(tau) + " epsilon " + std::to_string(epsilon));
      for (size_t e = 0; e < 2; ++e) {
        // The averaged q depends on tau only, so it is computed once and epsilon alone varies
        // below.
        const std::vector<double> q = data.meanQ(e, tau);
        // The last argument false asks for the value alone. true asks for the slope and curvature
        // as well.
        const auto value = [&](double at) { return data.experimentCurve(e, at, q, false).value; };
        const ChoiceLikelihood::Curve curve = data.experimentCurve(e, epsilon, q, true);
        // The derivative path must not change the value by even one bit.
        EXPECT_EQ(curve.value, value(epsilon));
        // A central difference errs by O(h^2), about 1e-10 here, well inside the tolerance.
        const double h = 1e-5;
        EXPECT_NEAR(curve.slope, (value(epsilon + h) - value(epsilon - h)) / (2 * h),
                    1e-5 * (1 + std::fabs(curve.slope)));
        // The second difference divides roundoff by g^2, so g is larger than h: 1e-16 / 1e-8
        // leaves roundoff near 1e-8 of the value.
        const double g = 1e-4;
        EXPECT_NEAR(curve.curvature,
                    (value(epsilon + g) - 2 * value(epsilon) + value(epsilon - g)) / (g * g),
                    1e-3 * (1 + std::fabs(curve.curvature)));
      }
    }
  }
}

TEST(LikelihoodTest, RefusesDataItCannotScore) {
  // An empty table has nothing to fit.
  EXPECT_THROW(ChoiceLikelihood({}), std::invalid_argument);
  const auto refused = [](ConditionData condition) {
    EXPECT_THROW(ChoiceLikelihood({{"E", {condition}}}), std::invalid_argument);
  };
  refused({"a", {}, {{3, 2}}});                     // people, no learner
  refused({"a", {SimulatedLearner{}}, {{3, 2}}});   // a learner without a trial
  refused({"a", {positive({{-1, 2}})}, {{3, 2}}});  // a negative score
  refused({"a", {positive({{1, 2}})}, {{3, 4}}});   // more right than trials
  refused({"a", {positive({{1, 2}})}, {{0, 0}}});   // no trial
  // A condition with learners but no people is accepted, and simply adds nothing.
  EXPECT_NO_THROW(ChoiceLikelihood({{"E", {{"a", {positive({{1, 2}})}, {}}}}}));
  EXPECT_THROW(personLogLikelihood({3, 2}, {}), std::invalid_argument);
  EXPECT_THROW(personLogLikelihood({3, 2}, {1.2}), std::invalid_argument);
  // One experiment's accuracies with no people list is refused.
  EXPECT_THROW(logLikelihoodOfAccuracies({{0.5}}, {}), std::invalid_argument);
}

TEST(LikelihoodTest, CriteriaAndReferencesWorkedByHand) {
  // AIC = 2 * 4 - 2 * (-10) = 28. BIC = 4 ln 238 + 20.
  const Criteria criteria = informationCriteria(-10, 4, 238);
  EXPECT_DOUBLE_EQ(criteria.aic, 28);
  EXPECT_DOUBLE_EQ(criteria.bic, 4 * std::log(238.0) + 20);
  EXPECT_THROW(informationCriteria(-10, -1, 238), std::invalid_argument);
  EXPECT_THROW(informationCriteria(-10, 1, 0), std::invalid_argument);

  // The hand table's people: E1 13 right of 16 (a: 10 of 12, b: 3 of 4), E2
  // 5 of 9; the binomial coefficients multiply to 4 4 2 3 = 96.
  const std::vector<ReferenceFit> fits = referenceFits(handTable());
  ASSERT_EQ(fits.size(), 3u);
  const double choose = std::log(96.0);
  const double one = choose + 18 * std::log(0.72) + 7 * std::log(0.28);
  const double perExperiment = choose + 13 * std::log(13.0 / 16) + 3 * std::log(3.0 / 16) +
                               5 * std::log(5.0 / 9) + 4 * std::log(4.0 / 9);
  const double perCondition = choose + 10 * std::log(5.0 / 6) + 2 * std::log(1.0 / 6) +
                              3 * std::log(0.75) + std::log(0.25) + 5 * std::log(5.0 / 9) +
                              4 * std::log(4.0 / 9);
  // E1 predicted by E2's 5/9, E2 by E1's 13/16.
  const double heldOut = std::log(32.0) + 13 * std::log(5.0 / 9) + 3 * std::log(4.0 / 9) +
                         std::log(3.0) + 5 * std::log(13.0 / 16) + 4 * std::log(3.0 / 16);
  const double expected[] = {one, perExperiment, perCondition};
  const int parameters[] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(referenceName(fits[i].kind));
    EXPECT_EQ(fits[i].parameters, parameters[i]);
    EXPECT_NEAR(fits[i].logLikelihood, expected[i], 1e-12);
    EXPECT_NEAR(fits[i].criteria.aic, 2 * parameters[i] - 2 * expected[i], 1e-12);
    // BIC counts participants, 8 here, not trials.
    EXPECT_NEAR(fits[i].criteria.bic, parameters[i] * std::log(8.0) - 2 * expected[i], 1e-12);
    EXPECT_NEAR(fits[i].heldOut, heldOut, 1e-12);
  }
  EXPECT_EQ(fits[0].accuracies, (std::vector<double>{0.72}));
  EXPECT_EQ(fits[1].accuracies, (std::vector<double>{13.0 / 16, 5.0 / 9}));
  EXPECT_EQ(fits[2].accuracies, (std::vector<double>{10.0 / 12, 0.75, 5.0 / 9}));
  // With one experiment there is nothing to predict it from, so heldOut is NaN.
  EXPECT_TRUE(std::isnan(referenceFits({handTable()[0]})[0].heldOut));  // nothing to hold out
  EXPECT_THROW(referenceFits({}), std::invalid_argument);
}

// Learners that always know the word (q = 1 at every tau) are at 1 - epsilon
// / 2: the fit is a binomial one, epsilon = 2 (1 - K / N), tau has no say.
// E1 8 of 10, E2 6 of 10, E3 9 of 10 right.
TEST(LikelihoodTest, HeldOutWorkedByHand) {
  std::vector<ExperimentData> table;
  for (const auto& [name, right] :
       std::vector<std::pair<std::string, long>>{{"E1", 8}, {"E2", 6}, {"E3", 9}}) {
    // Word score 1 or 2 against foil 0 gives q = 1, and accuracy 1 - epsilon / 2.
    table.push_back({name, {{"only", {positive({{1, 0}}), positive({{2, 0}})}, {{10, right}}}}});
  }
  const ChoiceLikelihood data(table);
  const ModelFit model = fitModel(data, 2);
  // Pooled 23 of 30, so epsilon = 2 (1 - 23/30) = 14/30. The coefficients are C(10, 8) = 45, C(10,
  // 6) = 210 and C(10, 9) = 10.
  const double all = std::log(45.0 * 210 * 10) + 23 * std::log(23.0 / 30) + 7 * std::log(7.0 / 30);
  EXPECT_NEAR(model.fit.rule.epsilon, 14.0 / 30, 1e-6);
  EXPECT_NEAR(model.fit.logLikelihood, all, 1e-10);
  EXPECT_GE(model.fit.logLikelihood, model.fit.gridLogLikelihood);
  // parameters and participants feed the criteria below: BIC uses ln 3, not the number of trials.
  EXPECT_EQ(model.parameters, 4);
  EXPECT_EQ(model.participants, 3);
  EXPECT_NEAR(model.criteria.aic, 8 - 2 * all, 1e-9);
  EXPECT_NEAR(model.criteria.bic, 4 * std::log(3.0) - 2 * all, 1e-9);
  // Left out: E1 by E2 + E3 (15 of 20: a = .75), E2 by 17 of 20, E3 by 14 of 20.
  const double parts[] = {std::log(45.0) + 8 * std::log(0.75) + 2 * std::log(0.25),
                          std::log(210.0) + 6 * std::log(0.85) + 4 * std::log(0.15),
                          std::log(10.0) + 9 * std::log(0.7) + std::log(0.3)};
  ASSERT_EQ(model.parts.size(), 3u);
  // The fitted epsilons are a numeric maximum (to about 1e-7): the held-out
  // experiment, away from its own maximum, feels their error at first order.
  for (int e = 0; e < 3; ++e) EXPECT_NEAR(model.parts[e].logLikelihood, parts[e], 1e-6);
  // E1 left out is fitted on 15 of 20: 1 - epsilon / 2 = 0.75 gives epsilon 0.5.
  EXPECT_NEAR(model.parts[0].rule.epsilon, 0.5, 1e-6);
  EXPECT_NEAR(model.heldOut, parts[0] + parts[1] + parts[2], 1e-6);
  // Such a model is the one-accuracy reference, held out too.
  EXPECT_NEAR(model.heldOut, referenceFits(table)[0].heldOut, 1e-6);
  // A single experiment leaves nothing to hold out, so it is refused.
  EXPECT_THROW(fitModel(ChoiceLikelihood({table[0]}), 2), std::invalid_argument);
}

// A uniform draw in [0, 1) from the project's generator.
double uniform(Random& random) { return static_cast<double>(random.next() >> 11) * 0x1p-53; }

TEST(LikelihoodTest, FitRecoversTheRuleThatMadeTheData) {
  // Three conditions of 60 learners, 12 trials each, the foil dearer by a
  // few bits (saturated at small tau: pins epsilon), by a fraction of a bit,
  // or either way (pin tau); 400 people a condition answer 30 trials each,
  // each through a learner drawn at random, under tau 1.5 and epsilon 0.12.
  const ChoiceRule truth{1.5, 0.12};
  // A fixed seed makes the synthetic data, and so the tolerances below, repeatable.
  Random random(2024);
  std::vector<ConditionData> conditions;
  const double spans[][2] = {{4, 12}, {0, 1.5}, {-1, 3}};
  for (const auto& span : spans) {
    ConditionData condition;
    condition.name = std::to_string(span[0]);
    for (int j = 0; j < 60; ++j) {
      SimulatedLearner learner;
      for (int t = 0; t < 12; ++t) {
        // The word costs 0 and the foil a draw from the span, so the foil's excess is the span's
        // value.
        learner.trials.push_back({0, span[0] + (span[1] - span[0]) * uniform(random)});
      }
      condition.learners.push_back(learner);
    }
    for (int i = 0; i < 400; ++i) {
      const double a =
          expectedAccuracy(condition.learners[random.below(condition.learners.size())], truth);
      long right = 0;
      // Each trial is right with probability a, drawn independently.
      for (int t = 0; t < 30; ++t) right += uniform(random) < a;
      condition.people.push_back({30, right});
    }
    conditions.push_back(condition);
  }
  const ChoiceLikelihood data({{"synthetic", conditions}});
  const RuleFit fit = fitChoiceRule(data);
  EXPECT_NEAR(fit.rule.tau, truth.tau, 0.3);
  EXPECT_NEAR(fit.rule.epsilon, truth.epsilon, 0.03);
  // The tau found is an interior maximum, not the edge of the search.
  EXPECT_FALSE(fit.tauAtBound);
  // The maximum: above the truth, the grid's best and its neighbours.
  EXPECT_GE(fit.logLikelihood, data.logLikelihood(truth));
  EXPECT_GE(fit.logLikelihood, fit.gridLogLikelihood);
  // The reported maximum must be what the likelihood gives at the reported rule.
  EXPECT_NEAR(fit.logLikelihood, data.logLikelihood(fit.rule), 1e-12);
  // Nudging tau by 0.1% or epsilon by 1e-4 either way must not do better.
  for (const double dx : {-1e-3, 1e-3}) {
    EXPECT_GE(fit.logLikelihood, data.logLikelihood({fit.rule.tau * (1 + dx), fit.rule.epsilon}));
    EXPECT_GE(fit.logLikelihood, data.logLikelihood({fit.rule.tau, fit.rule.epsilon + dx / 10}));
  }
  // Deterministic.
  const RuleFit again = fitChoiceRule(data);
  EXPECT_EQ(again.rule.tau, fit.rule.tau);
  EXPECT_EQ(again.rule.epsilon, fit.rule.epsilon);
  EXPECT_THROW(fitChoiceRule(data, {1}), std::invalid_argument);
  RuleSearch bad;
  // Epsilon 1.5 lies outside the [0, 1] that choiceProbability accepts, so the search grid is
  // refused.
  bad.epsilons = {0, 1.5};
  EXPECT_THROW(fitChoiceRule(data, {}, bad), std::invalid_argument);
}

// ---- The participant table -------------------------------------------------

const std::string kHeader =
    "experiment\tcondition\tparticipant\ttrials\tcorrect\ttrials_2syl\tcorrect_2syl\t"
    "trials_3syl\tcorrect_3syl\ttrials_4syl\tcorrect_4syl\tkept\n";

TEST(ParticipantTableTest, ReadsRowsAsWritten) {
  // CRLF ends, a blank line, a row with trials of no length (31 = 9 + 8 + 12 + 2).
  const std::string text = kHeader +
                           "E1\t3\t1\t31\t29\t9\t9\t8\t8\t12\t10\t1\r\n"
                           "E1\t3\t2\t30\t11\t11\t6\t14\t3\t5\t2\t0\r\n"
                           "\n"
                           "E2\t48\t1\t30\t17\t10\t5\t10\t6\t10\t6\t1\n";
  // The second argument names the source in error messages.
  const std::vector<Participant> table = parseParticipants(text, "p.tsv");
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].experiment, "E1");
  EXPECT_EQ(table[0].condition, "3");
  EXPECT_EQ(table[0].number, 1);
  EXPECT_EQ(table[0].trials, 31);
  EXPECT_EQ(table[0].correct, 29);
  // Row one: 9 + 8 + 12 = 29 trials by length, leaving 2 of its 31 outside the three lengths.
  EXPECT_EQ(table[0].trialsByLength, (std::array<long, 3>{9, 8, 12}));
  EXPECT_EQ(table[0].correctByLength, (std::array<long, 3>{9, 8, 10}));
  EXPECT_TRUE(table[0].kept);
  EXPECT_FALSE(table[1].kept);
  EXPECT_EQ(table[2].condition, "48");
  // Only kept rows of the named experiment and condition are returned, as {trials, correct}. Row
  // two has kept 0.
  const std::vector<Answers> kept = keptAnswers(table, "E1", "3");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].trials, 31);
  EXPECT_EQ(kept[0].correct, 29);
  // Columns are found by name.
  const std::vector<Participant> reordered = parseParticipants(
      "kept\tnote\tcorrect\ttrials\tparticipant\tcondition\texperiment\ttrials_2syl\t"
      "correct_2syl\ttrials_3syl\tcorrect_3syl\ttrials_4syl\tcorrect_4syl\n"
      "1\tok\t20\t30\t4\tc\tE\t10\t7\t10\t7\t10\t6\n",
      "q.tsv");
  EXPECT_EQ(reordered[0].correct, 20);
  EXPECT_EQ(reordered[0].number, 4);
  EXPECT_EQ(reordered[0].experiment, "E");
}

// Messages name the source and line, then the column by number and header name.
TEST(ParticipantTableTest, RefusesImpossibleRowsNamingLineAndColumn) {
  const std::string good = "E1\t1\t1\t30\t22\t11\t7\t11\t8\t8\t7\t1\n";
  struct Case {
    std::string text, message;
  };
  // In the case with correct 29 and 9 + 8 + 9 right by length, 3 answers are left outside the
  // lengths, against 2 trials there.
  const Case cases[] = {
      {"", "p.tsv: empty: no header, no participant"},
      {kHeader, "p.tsv: a header and no participant"},
      {"experiment\tcondition\n", "p.tsv:1: no column \"participant\""},
      {"experiment\tcondition\tparticipant\ttrials\tcorrect\ttrials\n",
       "p.tsv:1: column 6: \"trials\" is also column 4"},
      {kHeader + "E1\t1\t1\t30\t31\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 5 (correct): more right answers (31) than trials (30)"},
      {kHeader + good + "E1\t1\t2\t30\t22\t11\t7\t11\t12\t8\t7\t1\n",
       "p.tsv:3: column 9 (correct_3syl): more right answers (12) than trials (11)"},
      {kHeader + "E1\t1\t1\t30\t22\t11\t7\t11\t8\t9\t7\t1\n",
       "p.tsv:2: column 10 (trials_4syl): the trials by length add up to 31, more than "
       "trials (30)"},
      {kHeader + "E1\t1\t1\t30\t20\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 11 (correct_4syl): the right answers by length add up to 22, more "
       "than correct (20)"},
      {kHeader + "E1\t1\t1\t31\t29\t9\t9\t8\t8\t12\t9\t1\n",
       "p.tsv:2: column 5 (correct): more right answers outside the lengths (3) than trials "
       "(2)"},
      {kHeader + "E1\t1\t1\t30\t-2\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 5 (correct): \"-2\" is not a whole number"},
      {kHeader + "E1\t1\t1\t30.0\t22\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 4 (trials): \"30.0\" is not a whole number"},
      {kHeader + "E1\t1\t1\t30\t\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 5 (correct): \"\" is not a whole number"},
      {kHeader + "E1\t1\t1\t0\t0\t0\t0\t0\t0\t0\t0\t1\n",
       "p.tsv:2: column 4 (trials): a participant answers at least one trial"},
      {kHeader + "E1\t1\t0\t30\t22\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 3 (participant): a participant is numbered from 1"},
      {kHeader + "E1\t1\t1\t30\t22\t11\t7\t11\t8\t8\t7\tyes\n",
       "p.tsv:2: column 12 (kept): \"yes\" is neither 0 nor 1"},
      {kHeader + "\t1\t1\t30\t22\t11\t7\t11\t8\t8\t7\t1\n",
       "p.tsv:2: column 1 (experiment): empty"},
      {kHeader + "E1\t1\t1\t30\t22\t11\t7\t11\t8\t8\t7\n",
       "p.tsv:2: 11 fields where the header has 12"},
      {kHeader + good + "\n" + good,
       "p.tsv:4: column 3 (participant): participant 1 of E1 1 is also on line 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseParticipants(c.text, "p.tsv");
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      // Only the message's opening is compared, so the text after it may carry more.
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
    }
  }
  // A file that cannot be opened raises the same InputError as bad content.
  EXPECT_THROW(readParticipants("/nonexistent/participants.tsv"), InputError);
}

// ---- Descriptions ----------------------------------------------------------

TEST(DescribeAgreementTest, ResamplesLearnersAndPeople) {
  // Condition means: learners .7 .8 .5, people .6 .9 .5; RMSE sqrt(.02 / 3).
  const std::vector<std::vector<double>> learners = {{0.6, 0.8}, {0.7, 0.9}, {0.5}};
  const std::vector<std::vector<double>> people = {{0.6}, {1.0, 0.8}, {0.4, 0.6}};
  // Learners' and people's accuracies are grouped by condition. The agreement compares condition
  // means, and the intervals come from resampling within conditions.
  const DescriptiveFit fit = describeAgreement(learners, people, 2000, 5);
  // r of (.7 .8 .5) and (.6 .9 .5): deviations in thirtieths (1 4 -5) and
  // (-2 7 -5), so r = 51 / sqrt(42 78).
  EXPECT_NEAR(fit.r, 51 / std::sqrt(42.0 * 78), 1e-14);
  // The means differ by .1, -.1 and 0, so the squared errors sum to .02 over 3 conditions.
  EXPECT_NEAR(fit.rmse, std::sqrt(0.02 / 3), 1e-15);
  EXPECT_LE(fit.rLow, fit.r);
  EXPECT_GE(fit.rHigh, fit.r);
  EXPECT_LE(fit.rmseLow, fit.rmse);
  EXPECT_GE(fit.rmseHigh, fit.rmse);
  // The same arguments give identical bounds, so the resampling is repeatable.
  const DescriptiveFit again = describeAgreement(learners, people, 2000, 5);
  EXPECT_EQ(again.rLow, fit.rLow);
  EXPECT_EQ(again.rmseHigh, fit.rmseHigh);
  // People who agree with one another leave only the learners' spread.
  const DescriptiveFit fixedPeople =
      describeAgreement(learners, {{0.6}, {0.9, 0.9}, {0.5, 0.5}}, 2000, 5);
  // With people identical within a condition, only the learners vary under resampling, so the RMSE
  // interval narrows.
  EXPECT_GT(fit.rmseHigh - fit.rmseLow, fixedPeople.rmseHigh - fixedPeople.rmseLow);
  // Nobody varies: the intervals are the point.
  const DescriptiveFit still =
      describeAgreement({{0.7, 0.7}, {0.8}, {0.5}}, {{0.6}, {0.9, 0.9}, {0.5}}, 100, 1);
  EXPECT_DOUBLE_EQ(still.rLow, still.r);
  EXPECT_DOUBLE_EQ(still.rHigh, still.r);
  EXPECT_DOUBLE_EQ(still.rmseLow, still.rmse);
  // A condition with no people has no mean, so it is refused.
  EXPECT_THROW(describeAgreement(learners, {{0.6}, {}, {0.5}}, 100, 1), std::invalid_argument);
  // A third argument of 0 is refused.
  EXPECT_THROW(describeAgreement(learners, people, 0, 1), std::invalid_argument);
}

}  // namespace
