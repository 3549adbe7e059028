// Lines and blank-separated tokens: the shape of every line-based format the
// library reads (gold, tagged, phones, vowel and onset lists).
//
// Blanks are space, tab, carriage return, vertical tab and form feed, so the
// carriage return of a CRLF line end separates tokens like any blank.
#ifndef SYLLEX_RESEARCH_CORE_LINES_H_
#define SYLLEX_RESEARCH_CORE_LINES_H_

#include <string>
#include <vector>

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Calls f(line, number) for each line of the text, without its line feed;
// numbers start at 1. A text that ends with a line feed has no empty last line.
template <typename F>
void forEachLine(const std::string& text, F f) {
  size_t start = 0;
  int number = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    f(text.substr(start, end - start), ++number);
    start = end + 1;
  }
}

// Calls f(token) for each blank-separated token of the line, in order.
template <typename F>
void forEachToken(const std::string& line, F f) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isBlank(line[i])) ++i;
    if (i > start) f(line.substr(start, i - start));
  }
}

inline std::vector<std::string> tokensOf(const std::string& line) {
  std::vector<std::string> tokens;
  forEachToken(line, [&tokens](const std::string& token) { tokens.push_back(token); });
  return tokens;
}

#endif  // SYLLEX_RESEARCH_CORE_LINES_H_
