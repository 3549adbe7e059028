// Numbers as the library reads, writes and adds them: exactly, and the same
// whatever the order of the values.
#ifndef SYLLEX_RESEARCH_CORE_NUMBERS_H_
#define SYLLEX_RESEARCH_CORE_NUMBERS_H_

#include <string>
#include <vector>

// The shortest text that reads back as the same double (91.4, not
// 91.400000000000006), fixed from 1e-4 up to 1e16 and scientific outside
// (1e-05, 1e+16), as Python's repr writes it without its ".0": 150, 0.0001;
// "nan" for any NaN, "inf" and "-inf".
std::string exactNumber(double value);

// A table's field as a reader wants it: a number to `digits` significant
// digits, without an exponent from 1e-4 up to 1e9 (1850.285 is "1850",
// 0.0012345 "0.00123", 1.5e-05 "1.5e-05"); a whole number ("-12", "+3"),
// NA, inf, nan and text as they are. The rule of the report page's tables.
std::string readableNumber(const std::string& field, int digits = 3);

// The sum of the values rounded once from its exact value (an infinite value
// makes it infinite), so that it does not depend on their order.
double exactSum(const std::vector<double>& values);

// exactSum / the number of values: equal multisets give equal means. NaN for
// no value.
double exactMean(const std::vector<double>& values);

// The one reader of whole numbers that a user gives (a command's option, a
// Python argument, a definition file's value): decimal only, an optional "-"
// then digits ("010" is ten; "0x20", "1e3", "+5", " 5" and "" are refused),
// within [minimum, maximum], never wrapped or saturated. what names the value
// in messages; throws UsageError "what: "0x20" is not a decimal integer" or
// "what: 3000000000 is out of range: it must lie between 0 and 2147483647".
long long parseDecimal(const std::string& text, const std::string& what, long long minimum,
                       long long maximum);
// The same for 0 to 2^64 - 1 ("-1" is refused, not read as 2^64 - 1).
unsigned long long parseUnsignedDecimal(const std::string& text, const std::string& what);

#endif  // SYLLEX_RESEARCH_CORE_NUMBERS_H_
