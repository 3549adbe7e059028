#include "containers/number_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kPrecision = 6;  // a stream's default

void appendExact(std::string& text, double value) {
  char out[32];
  const std::to_chars_result end =
      std::to_chars(out, out + sizeof out, value, std::chars_format::general, kPrecision);
  text.append(out, end.ptr);
}

// %g's layout of the significant digits (at most six, the first not 0) of a
// number whose first digit stands for 10^exponent.
void appendLaidOut(std::string& text, bool negative, char* digits, int count, int exponent) {
  while (count > 1 && digits[count - 1] == '0') --count;
  char out[48];
  char* o = out;
  if (negative) *o++ = '-';
  if (exponent < -4 || exponent >= kPrecision) {
    *o++ = digits[0];
    if (count > 1) {
      *o++ = '.';
      for (int k = 1; k < count; ++k) *o++ = digits[k];
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) *o++ = '0';
    o = std::to_chars(o, out + sizeof out, magnitude).ptr;
  } else if (exponent >= 0) {
    for (int k = 0; k <= exponent; ++k) *o++ = k < count ? digits[k] : '0';
    if (count > exponent + 1) {
      *o++ = '.';
      for (int k = exponent + 1; k < count; ++k) *o++ = digits[k];
    }
  } else {
    *o++ = '0';
    *o++ = '.';
    for (int k = -exponent - 1; k > 0; --k) *o++ = '0';
    for (int k = 0; k < count; ++k) *o++ = digits[k];
  }
  text.append(out, o);
}

// The six digits as a scaled integer: s = |value| * 10^(5 - exponent) is the
// exact product to within one rounding (powers of ten up to 10^22 are exact
// doubles), 10^-10 at most for s below 10^6. Rounding s is then rounding the
// exact product unless s lies that close to a halfway point, or to the ends
// of the six-digit range: false for those.
bool appendScaled(std::string& text, double value) {
  static const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double magnitude = std::fabs(value);
  int exponent = static_cast<int>(std::floor(std::log10(magnitude)));
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int shift = kPrecision - 1 - exponent;
    if (shift < -22 || shift > 22) return false;
    const double scaled = shift >= 0 ? magnitude * kPowers[shift] : magnitude / kPowers[-shift];
    // log10 may miss the decade by one near a power of ten.
    if (scaled < 99999.5 - 1e-9) {
      --exponent;
      continue;
    }
    if (scaled >= 999999.5 + 1e-9) {
      ++exponent;
      continue;
    }
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < 1e-9 || std::fabs(scaled - 999999.5) < 1e-9 ||
        std::fabs(scaled - 99999.5) < 1e-9) {
      return false;
    }
    long rounded = static_cast<long>(whole) + (fraction > 0.5 ? 1 : 0);
    if (rounded == 1000000) {
      rounded = 100000;
      ++exponent;
    }
    char digits[8];
    std::to_chars(digits, digits + sizeof digits, rounded);
    appendLaidOut(text, value < 0, digits, kPrecision, exponent);
    return true;
  }
  return false;
}

}  // namespace

void appendNumber(std::string& text, double value) {
  // Below the normal range a double has too few digits of its own for its
  // shortest form to stand for it.
  if (!std::isfinite(value) || (value != 0.0 && std::fabs(value) < DBL_MIN)) {
    appendExact(text, value);
    return;
  }
  // Whole numbers below 10^6 are written with all their digits.
  if (std::fabs(value) < 1e6 && value == std::trunc(value)) {
    if (value == 0.0) {
      text += std::signbit(value) ? "-0" : "0";
      return;
    }
    char out[16];
    const std::to_chars_result end = std::to_chars(out, out + sizeof out, static_cast<long>(value));
    text.append(out, end.ptr);
    return;
  }
  if (appendScaled(text, value)) return;
  // The shortest form, [-]d[.ddd]e(+|-)dd.
  char shortest[32];
  const char* const last =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
  const char* p = shortest;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  int count = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  const bool exponentNegative = p[1] == '-';
  int exponent = 0;
  std::from_chars(p + 2, last, exponent);
  if (exponentNegative) exponent = -exponent;
  if (count > kPrecision) {
    bool tie = digits[kPrecision] == '5';
    for (int k = kPrecision + 1; k < count && tie; ++k) tie = digits[k] == '0';
    if (tie) {
      appendExact(text, value);
      return;
    }
    const bool up = digits[kPrecision] >= '5';
    count = kPrecision;
    if (up) {
      int k = kPrecision - 1;
      while (k >= 0 && digits[k] == '9') digits[k--] = '0';
      if (k >= 0) {
        ++digits[k];
      } else {
        digits[0] = '1';
        ++exponent;
      }
    }
  }
  appendLaidOut(text, negative, digits, count, exponent);
}
