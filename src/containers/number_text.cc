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
