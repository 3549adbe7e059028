// The learner's parameters as users give them: capacities and target words
// checked once here, so that syllex-segment and Python refuse the same things,
// and the parameter file (param03.tmp) read with its numbers checked.
//
// Capacities are whole numbers of bits from 0 to 2^31 - 1, the engine's
// integers: a value beyond is refused, never wrapped or clamped. A target word
// (kI/ti, or its name kI/ti/) is refused when it is empty or holds an empty
// syllable (tu//pi), which no chunk could ever spell.
//
// The parameter file is read by the engine's own reader (model/parameters.h);
// before that its number lines that syllex-segment uses, 5 (memory), 6
// (focus) and 15 (the number of targets), must each start with a whole number
// (blanks before it, a sign, then digits; after them the end of the line or
// a blank and a comment) that fits the engine's integers: the learner would
// read anything else as 0 or clamp it, so that a wrong file given as the
// parameters would run with memory 0. Line 2, the result file's mode, and the
// target lines are read as the engine reads them.
#ifndef SYLLEX_RESEARCH_FORMATS_PARAMETERS_H_
#define SYLLEX_RESEARCH_FORMATS_PARAMETERS_H_

#include <string>
#include <vector>

#include "model/parameters.h"
#include "research/core/errors.h"

// The largest capacity the engine holds, in bits.
constexpr long long kMaxCapacity = 2147483647;

// Throws UsageError "what: -5 is out of range: it must lie between 0 and
// 2147483647" for a capacity below 0 or above kMaxCapacity.
void checkCapacity(long long bits, const std::string& what);

// The learner's name for a target word; UsageError "what: target "tu//pi"
// holds an empty syllable" (or "what: an empty target").
std::string targetName(const std::string& word, const std::string& what);

// A parameter file's text; name is the file's name for messages. Throws
// InputError naming the file and the line when a number line is not a whole
// number that fits, or when the engine's reader complains (a number of
// targets outside 0 to 10,000).
ParameterFile readParameterText(const std::string& text, const std::string& name);

#endif  // SYLLEX_RESEARCH_FORMATS_PARAMETERS_H_
