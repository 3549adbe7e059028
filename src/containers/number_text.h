// Numbers as the engine writes them: a double in a stream's default
// formatting, which is printf's %g (six significant digits, fixed notation
// unless the exponent is below -4 or at least 6, trailing zeros and a
// trailing point removed; inf, nan with their sign).
//
// The streams' own formatting converts the exact binary value with arbitrary
// precision, which costs far more than the learning step that writes a
// diagnostic. Here the six digits come, in turn, from:
// - a whole number below 10^6: its own digits;
// - one multiplication by a power of ten, whose rounding error (10^-10 on
//   the six-digit integer) cannot change the rounding unless the product
//   lies that close to a halfway point or to the ends of its decade;
// - the shortest decimal form (the fewest digits that read back as the same
//   double), rounded to six digits: a normal double lies within a relative
//   2^-53 of it, so both round alike unless that form has exactly seven
//   digits ending in 5, the value then lying just above or below the halfway
//   point;
// - the exact conversion, for those ties, subnormal numbers, inf and nan.
#ifndef SYLLEX_CONTAINERS_NUMBER_TEXT_H_
#define SYLLEX_CONTAINERS_NUMBER_TEXT_H_

#include <string>

// Appends value to text exactly as `stream << value` writes it on a stream
// with the default flags, precision and the classic locale.
void appendNumber(std::string& text, double value);

#endif  // SYLLEX_CONTAINERS_NUMBER_TEXT_H_
