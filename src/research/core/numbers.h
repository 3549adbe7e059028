// Numbers as the library writes and adds them: exactly, and the same whatever
// the order of the values.
#ifndef SYLLEX_RESEARCH_CORE_NUMBERS_H_
#define SYLLEX_RESEARCH_CORE_NUMBERS_H_

#include <string>
#include <vector>

// %.17g, which reads back as the same double; "nan" for any NaN, "inf" and
// "-inf".
std::string exactNumber(double value);

// The sum of the values rounded once from its exact value (an infinite value
// makes it infinite), so that it does not depend on their order.
double exactSum(const std::vector<double>& values);

// exactSum / the number of values: equal multisets give equal means. NaN for
// no value.
double exactMean(const std::vector<double>& values);

#endif  // SYLLEX_RESEARCH_CORE_NUMBERS_H_
