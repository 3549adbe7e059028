// How a model's results agree with people's: the statistics of the
// experiment battery.
//
// Means and standard errors over simulated learners; the Pearson correlation
// and the root mean squared error between a model's condition means and the
// human ones; a percentile bootstrap of the correlation over the simulated
// learners; the one-sample (paired-difference) t statistic.
//
// Undefined values are NaN: a mean of nothing, a standard error of fewer
// than two values, a correlation where either side does not vary.
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_AGREEMENT_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_AGREEMENT_H_

#include <cstdint>
#include <vector>

double mean(const std::vector<double>& values);
// The sample standard deviation (n - 1); exactly 0 when the values are all
// equal, NaN for fewer than two.
double sampleSd(const std::vector<double>& values);
// sampleSd over the square root of n.
double standardError(const std::vector<double>& values);
// mean / standardError: the paired t statistic when the values are
// differences. +-inf when every value is the same non-zero number.
double tStatistic(const std::vector<double>& values);

// Pearson's r of two lists of one length.
double pearson(const std::vector<double>& x, const std::vector<double>& y);
// sqrt(mean((x - y)^2)).
double rootMeanSquaredError(const std::vector<double>& x, const std::vector<double>& y);

// The q-quantile (0 <= q <= 1) of the values, interpolated linearly between
// order statistics (position q (n - 1)); NaN values are left out.
double quantile(std::vector<double> values, double q);

struct Interval {
  double low, high;
};

// The 95% percentile interval of r between the condition means and the
// human means, over resamples that draw each condition's learners with
// replacement (as many as it has); resamples where r is undefined are left
// out. scores[c] holds condition c's per-learner values. Seeded, so the same
// input gives the same interval.
Interval bootstrapPearson(const std::vector<std::vector<double>>& scores,
                          const std::vector<double>& human, int resamples, uint64_t seed);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_AGREEMENT_H_
