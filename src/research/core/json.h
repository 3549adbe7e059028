// JSON as the library writes it: strings for any bytes, numbers at full
// precision.
#ifndef SYLLEX_RESEARCH_CORE_JSON_H_
#define SYLLEX_RESEARCH_CORE_JSON_H_

#include <string>
#include <utility>
#include <vector>

// A JSON string literal of bytes. Valid UTF-8 is kept as it is (control
// characters, '"' and '\\' escaped); every byte that is not part of valid
// UTF-8 is written as the escape \udcXX, XX its value: Python's
// "surrogateescape" convention, so that
// json.loads(text).encode("utf-8", "surrogateescape") gives the bytes back.
std::string jsonString(const std::string& text);

// A number at full precision, null for NaN.
std::string jsonNumber(double value);

// Members of a JSON object: each key with its value already in JSON.
using JsonMembers = std::vector<std::pair<std::string, std::string>>;

#endif  // SYLLEX_RESEARCH_CORE_JSON_H_
