/*
 * Small statistics over vectors of doubles that return NaN for undefined input instead of
 * throwing. mean underlies sampleSd, standardError, tStatistic and pearson, so a NaN from an empty
 * or too-short input carries through each of them. bootstrapPearson resamples each condition's
 * learners with a Random seeded by the caller. It then reduces the resampled correlations to an
 * interval with quantile, which drops resamples whose correlation is NaN.
 */
#include "research/experiments/agreement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "research/core/random.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double mean(const std::vector<double>& values) {
  if (values.empty()) return kNaN;
  double sum = 0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double sampleSd(const std::vector<double>& values) {
  if (values.size() < 2) return kNaN;
  // Equal values have no spread, though their mean may round away from them.
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  if (*low == *high) return 0;
  const double m = mean(values);
  double squares = 0;
  for (double v : values) squares += (v - m) * (v - m);
  // Divides by n - 1. For {1, 2, 3} the mean is 2, the squared deviations sum to 2, and the sd is
  // sqrt(2 / 2) = 1.
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double standardError(const std::vector<double>& values) {
  // With one value sampleSd is NaN. With none, NaN / sqrt(0) is also NaN, so the result is
  // undefined below two values.
  return sampleSd(values) / std::sqrt(static_cast<double>(values.size()));
}

double tStatistic(const std::vector<double>& values) {
  const double m = mean(values), se = standardError(values);
  if (std::isnan(se)) return kNaN;
  // A zero standard error means all values are equal. {2, 2, 2} gives +inf, {-2, -2} gives -inf,
  // and all zeros give NaN.
  if (se == 0) return m == 0 ? kNaN : std::copysign(std::numeric_limits<double>::infinity(), m);
  return m / se;
}

double pearson(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size() || x.size() < 2) return kNaN;
  // Values that do not vary have no correlation, though their mean may round
  // away from them and leave deviations of an ulp.
  const auto same = [](const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [&](double value) { return value == v[0]; });
  };
  if (same(x) || same(y)) return kNaN;
  const double mx = mean(x), my = mean(y);
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    sxy += (x[i] - mx) * (y[i] - my);
    sxx += (x[i] - mx) * (x[i] - mx);
    syy += (y[i] - my) * (y[i] - my);
  }
  // This is checked again after the sums because deviations of an ulp can still square to 0.
  if (sxx == 0 || syy == 0) return kNaN;
  return sxy / std::sqrt(sxx * syy);
}

double rootMeanSquaredError(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size() || x.empty()) return kNaN;
  double sum = 0;
  for (size_t i = 0; i < x.size(); ++i) sum += (x[i] - y[i]) * (x[i] - y[i]);
  return std::sqrt(sum / static_cast<double>(x.size()));
}

double quantile(std::vector<double> values, double q) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
               values.end());
  // Dropping NaN can leave nothing, for example when every bootstrap correlation was undefined.
  if (values.empty()) return kNaN;
  std::sort(values.begin(), values.end());
  // For {1, 2, 3, 4} and q = 0.5, position is 1.5, so the result is 2 + 0.5 * (3 - 2) = 2.5. At q
  // = 1, above is clamped to the last index, so the maximum is returned.
  const double position = q * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(position));
  const size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (position - static_cast<double>(below)) * (values[above] - values[below]);
}

Interval bootstrapPearson(const std::vector<std::vector<double>>& scores,
                          const std::vector<double>& human, int resamples, uint64_t seed) {
  Random random(seed);
  std::vector<double> rs, means(scores.size());
  rs.reserve(resamples);
  for (int b = 0; b < resamples; ++b) {
    for (size_t c = 0; c < scores.size(); ++c) {
      const std::vector<double>& learners = scores[c];
      double sum = 0;
      // Draws learners.size() indices with replacement, so a learner may count several times in
      // one resample or not at all.
      for (size_t i = 0; i < learners.size(); ++i) sum += learners[random.below(learners.size())];
      // An empty condition's NaN mean makes that resample's r NaN. quantile then leaves that
      // resample out.
      means[c] = learners.empty() ? kNaN : sum / static_cast<double>(learners.size());
    }
    rs.push_back(pearson(means, human));
  }
  // The 2.5% and 97.5% quantiles of the resampled r. When every resample is NaN, both bounds are
  // NaN.
  return {quantile(rs, 0.025), quantile(rs, 0.975)};
}
