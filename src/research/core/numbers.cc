/*
 * Formats, sums and parses numbers. exactNumber and readableNumber turn doubles and table fields
 * into text. exactSum adds doubles with one final rounding through Shewchuk's partials, so the
 * order of the values cannot change the result. parseDecimal and parseUnsignedDecimal check a
 * user's digits themselves before strtoll or strtoull reads them, and report every refusal as a
 * UsageError.
 */
#include "research/core/numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "research/core/errors.h"

std::string exactNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // The shortest digits that read back, placed as Python's repr places them.
  char text[64];
  // Scientific form at the shortest precision that reads back yields the decimal exponent: 91.4
  // gives "9.14e+01", exponent 1. One byte is kept free for the null that strchr and atoi rely on.
  char* end = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific).ptr;
  *end = '\0';
  const int exponent = std::atoi(std::strchr(text, 'e') + 1);
  // Within exponents -4 to 15 the shortest fixed form replaces it, so 150 is "150" and 0.0001 is
  // "0.0001", while 1e16 stays "1e+16".
  if (exponent >= -4 && exponent < 16) {
    end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
  }
  return std::string(text, end);
}

namespace {

bool isWholeNumber(const std::string& field) {
  // An empty field or a lone sign is not a whole number.
  size_t i = field.empty() || (field[0] != '-' && field[0] != '+') ? 0 : 1;
  if (i == field.size()) return false;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
  }
  return true;
}

// digits is passed as the precision that the format's "*" consumes.
std::string printed(const char* format, int digits, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, digits, value);
  return text;
}

}  // namespace

std::string readableNumber(const std::string& field, int digits) {
  // Any field containing x or X is returned unchanged, which covers hexadecimal text that strtod
  // would otherwise read as a number.
  if (isWholeNumber(field) || field.find_first_of("xX") != std::string::npos) return field;
  const char* start = field.c_str();
  char* end = nullptr;
  const double x = std::strtod(start, &end);
  // Text, trailing characters, NA, and values strtod reads as infinite or NaN all fall back to the
  // field as written.
  if (field.empty() || end != start + field.size() || !std::isfinite(x)) return field;
  // Zero in any decimal spelling, such as 0.0, -0.0 or 0e5, prints as "0".
  if (x == 0) return "0";
  std::string text = printed("%.*g", digits, x);
  // %g switches to an exponent once the exponent reaches digits. With digits 3, 1850.285 gives
  // "1.85e+03", shown is 1850, floor(log10) is 3 and places is max(0, 3-1-3) = 0, so the result is
  // "1850". Reusing shown rather than x keeps only the significant digits: 123456.7 becomes
  // "123000".
  if (text.find('e') != std::string::npos && std::fabs(x) >= 1e-4 && std::fabs(x) < 1e9) {
    // %g chose an exponent for a number shown whole: the same digits, fixed.
    const double shown = std::strtod(text.c_str(), nullptr);
    const int places =
        std::max(0, digits - 1 - static_cast<int>(std::floor(std::log10(std::fabs(shown)))));
    text = printed("%.*f", places, shown);
  }
  return text;
}

double exactSum(const std::vector<double>& values) {
  // Shewchuk's partials: non-overlapping doubles whose sum is exact.
  std::vector<double> partials;
  double infinite = 0.0;
  for (double x : values) {
    // Infinities and NaNs are totalled apart, since in the two-sum steps they would turn every
    // error term into NaN; +inf with -inf gives NaN.
    if (!std::isfinite(x)) {
      infinite += x;
      continue;
    }
    // Each value is folded into the partials by two-sum steps. high is the rounded sum and low its
    // exact error. Nonzero errors are compacted to the front, so the partials stay non-overlapping
    // and increase in magnitude, with the running high appended last.
    size_t kept = 0;
    for (size_t j = 0; j < partials.size(); ++j) {
      double y = partials[j];
      if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
      const double high = x + y;
      const double low = y - (high - x);
      if (low != 0.0) partials[kept++] = low;
      x = high;
    }
    partials.resize(kept);
    partials.push_back(x);
  }
  if (infinite != 0.0 || std::isnan(infinite)) return infinite;
  // Adds the partials from the largest, then corrects a sum that lies
  // exactly halfway between two doubles by the sign of what is left.
  size_t n = partials.size();
  if (n == 0) return 0.0;
  // Partials are added from the largest, which is last, and the loop stops at the first inexact
  // addition, because the smaller partials left can only matter in a halfway case.
  double high = partials[--n];
  double low = 0.0;
  while (n > 0) {
    const double x = high;
    const double y = partials[--n];
    high = x + y;
    low = y - (high - x);
    if (low != 0.0) break;
  }
  // When the next smaller partial has the same sign as low, the exact sum lies beyond the point
  // where high + low rounded. Adding 2*low moves high one step, and the step is kept only when
  // that addition is exact.
  if (n > 0 && ((low < 0 && partials[n - 1] < 0) || (low > 0 && partials[n - 1] > 0))) {
    const double y = low * 2;
    const double x = high + y;
    if (y == x - high) high = x;
  }
  return high;
}

double exactMean(const std::vector<double>& values) {
  // No values give NaN instead of a division by zero.
  if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
  return exactSum(values) / static_cast<double>(values.size());
}

long long parseDecimal(const std::string& text, const std::string& what, long long minimum,
                       long long maximum) {
  // Only a leading '-' is stripped, so "+5", " 5" and "0x20" fail the digit check before strtoll's
  // more lenient parsing can accept them.
  const std::string digits = text.empty() || text[0] != '-' ? text : text.substr(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError(what + ": \"" + text + "\" is not a decimal integer");
  }
  // errno is cleared so that ERANGE marks overflow alone; a text such as 99999999999999999999 is
  // then refused as out of range rather than clamped.
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < minimum || value > maximum) {
    throw UsageError(what + ": " + text + " is out of range: it must lie between " +
                     std::to_string(minimum) + " and " + std::to_string(maximum));
  }
  return value;
}

unsigned long long parseUnsignedDecimal(const std::string& text, const std::string& what) {
  // Digits only, with no sign, because strtoull would read "-1" as its negation, 2^64 - 1.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError(what + ": \"" + text + "\" is not a decimal integer of 0 or more");
  }
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) {
    throw UsageError(what + ": " + text + " is out of range: it must lie between 0 and " +
                     std::to_string(ULLONG_MAX));
  }
  return value;
}
