// Numbers as the engine writes them: a double in a stream's default
// formatting, which is printf's %g (six significant digits, fixed notation
// unless the exponent is below -4 or at least 6, trailing zeros and a
// trailing point removed; inf, nan with their sign).
//
// The streams' own formatting converts the exact binary value with arbitrary
// precision, which costs far more than the learning step that writes a
// diagnostic. Here a value's shortest decimal form (the fewest digits that
// read back as the same double) is rounded to six digits instead. Both give
// the same digits, since a normal double lies within 2^-53 of its shortest
// form, unless that form has exactly seven digits ending in 5: the value then
// lies just above or below the halfway point and only the exact conversion
// can tell. That case, subnormal numbers, inf and nan take the exact one.
#ifndef SYLLEX_CONTAINERS_NUMBER_TEXT_H_
#define SYLLEX_CONTAINERS_NUMBER_TEXT_H_

#include <string>

// Appends value to text exactly as `stream << value` writes it on a stream
// with the default flags, precision and the classic locale.
void appendNumber(std::string& text, double value);

#endif  // SYLLEX_CONTAINERS_NUMBER_TEXT_H_
