#include "research/experiments/agreement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Worked by hand. x = 1 2 3 4, y = 2 4 5 4: deviations -1.5 -0.5 0.5 1.5 and
// -1.75 0.25 1.25 0.25; sums of products 3.5, of squares 5 and 4.75, so
// r = 3.5 / sqrt(23.75). Differences -1 -2 -2 0: RMSE sqrt(9 / 4) = 1.5.
// The standard error of x: sqrt(5 / 3) / 2; its t, 2.5 over that, sqrt(15).
TEST(AgreementTest, StatisticsOfAFixedTable) {
  const std::vector<double> x = {1, 2, 3, 4}, y = {2, 4, 5, 4};
  EXPECT_DOUBLE_EQ(mean(x), 2.5);
  EXPECT_DOUBLE_EQ(pearson(x, y), 3.5 / std::sqrt(23.75));
  EXPECT_DOUBLE_EQ(pearson(y, x), pearson(x, y));
  EXPECT_DOUBLE_EQ(rootMeanSquaredError(x, y), 1.5);
  EXPECT_DOUBLE_EQ(standardError(x), std::sqrt(5.0 / 3) / 2);
  EXPECT_DOUBLE_EQ(tStatistic(x), std::sqrt(15.0));
  EXPECT_DOUBLE_EQ(quantile(x, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(quantile(x, 0.025), 1.075);
  EXPECT_DOUBLE_EQ(quantile({4, NAN, 1, 3, 2}, 1.0), 4);
  // Perfect agreement and its mirror.
  EXPECT_DOUBLE_EQ(pearson({60, 70, 90}, {61, 71, 91}), 1);
  EXPECT_DOUBLE_EQ(pearson({60, 70, 90}, {90, 80, 60}), -1);
}

TEST(AgreementTest, UndefinedWhereNothingVaries) {
  EXPECT_TRUE(std::isnan(pearson({100, 100, 100}, {91.4, 83.1, 62.7})));  // a model at ceiling
  EXPECT_TRUE(std::isnan(pearson({1}, {2})));
  EXPECT_TRUE(std::isnan(mean({})));
  EXPECT_TRUE(std::isnan(standardError({3})));
  EXPECT_TRUE(std::isnan(quantile({NAN}, 0.5)));
  // Equal values have no spread even where their mean rounds: 0.1 ten times.
  EXPECT_EQ(standardError(std::vector<double>(10, 0.1)), 0);
  EXPECT_EQ(tStatistic(std::vector<double>(10, 0.1)), INFINITY);
  EXPECT_EQ(tStatistic(std::vector<double>(10, -2)), -INFINITY);
  EXPECT_TRUE(std::isnan(tStatistic({0, 0})));
}

TEST(AgreementTest, BootstrapOfLearnersThatAllAgreeIsThePoint) {
  // Every learner of a condition scores the same: each resample gives the
  // same means, so the interval is r itself.
  const std::vector<std::vector<double>> same = {{75, 75, 75}, {100, 100, 100}, {80, 80, 80}};
  const std::vector<double> human = {90, 60, 70};
  const double r = pearson({75, 100, 80}, human);
  const Interval interval = bootstrapPearson(same, human, 200, 7);
  EXPECT_DOUBLE_EQ(interval.low, r);
  EXPECT_DOUBLE_EQ(interval.high, r);
  // Spread learners: r inside its interval, the same interval for the same seed.
  const std::vector<std::vector<double>> spread = {
      {50, 60, 70, 80}, {60, 70, 80, 90}, {75, 85, 95, 100}};
  const Interval a = bootstrapPearson(spread, {55, 70, 90}, 500, 3);
  const Interval b = bootstrapPearson(spread, {55, 70, 90}, 500, 3);
  EXPECT_EQ(a.low, b.low);
  EXPECT_EQ(a.high, b.high);
  const double point = pearson({65, 75, 88.75}, {55, 70, 90});
  EXPECT_LT(a.low, point);
  EXPECT_LE(point, a.high);
}

}  // namespace
