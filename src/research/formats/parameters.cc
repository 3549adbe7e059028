#include "research/formats/parameters.h"

#include <sstream>

#include "model/input_format.h"
#include "research/core/numbers.h"

namespace {

// The lines of the text as the engine's reader cuts them, up to the count
// given: a carriage return before a line feed belongs to the end of line.
std::vector<std::string> firstLines(const std::string& text, size_t count) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (lines.size() < count && start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t last = end;
    if (last > start && end < text.size() && text[last - 1] == '\r') --last;
    lines.push_back(text.substr(start, last - start));
    start = end + 1;
  }
  return lines;
}

std::string shown(const std::string& line) {
  if (line.find_first_not_of(" \t\r\v\f") == std::string::npos) return "a blank line";
  const size_t limit = 40;
  return "\"" + (line.size() > limit ? line.substr(0, limit) + "..." : line) + "\"";
}

// Refuses a number line that the engine would read as 0 or clamp. what is
// what the line holds ("the memory's capacity"), unit its unit.
void checkNumberLine(const std::vector<std::string>& lines, int number, const std::string& what,
                     const std::string& unit, long long maximum, const std::string& name) {
  const std::string line = static_cast<size_t>(number) <= lines.size() ? lines[number - 1] : "";
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t start = 0;
  while (start < line.size() && blank(line[start])) ++start;
  size_t end = start;
  if (end < line.size() && (line[end] == '+' || line[end] == '-')) ++end;
  const size_t digits = end;
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == digits || (end < line.size() && !blank(line[end]))) {
    throw InputError(name, number,
                     what + " must be a whole number of " + unit + ", not " + shown(line) +
                         ": is this a parameter file (param03.tmp)?");
  }
  const std::string text = line.substr(start, end - start);
  const long long minimum = maximum == kMaxCapacity ? -kMaxCapacity - 1 : 0;
  try {
    parseDecimal(text[0] == '+' ? text.substr(1) : text, what, minimum, maximum);
  } catch (const UsageError&) {
    throw InputError(name, number,
                     what + " must lie between " + std::to_string(minimum) + " and " +
                         std::to_string(maximum) + " " + unit + ", not " + text);
  }
}

}  // namespace

void checkCapacity(long long bits, const std::string& what) {
  parseDecimal(std::to_string(bits), what, 0, kMaxCapacity);
}

std::string targetName(const std::string& word, const std::string& what) {
  if (word.empty()) throw UsageError(what + ": an empty target");
  if (syllablesOfWord(wordOfName(word)).empty()) {
    throw UsageError(what + ": target \"" + word + "\" holds an empty syllable");
  }
  return nameOfWord(word);
}

ParameterFile readParameterText(const std::string& text, const std::string& name) {
  const std::vector<std::string> lines = firstLines(text, 15);
  // Within the engine's integers: a capacity may be negative in the file,
  // and whoever runs the learner says whether it takes it.
  checkNumberLine(lines, 5, "the memory's capacity", "bits", kMaxCapacity, name);
  checkNumberLine(lines, 6, "the focus's capacity", "bits", kMaxCapacity, name);
  checkNumberLine(lines, 15, "the number of target words", "words", 10000, name);
  std::istringstream in(text);
  ParameterFile read = parseParameterFile(in);
  if (!read.messages.empty()) {
    throw InputError(name, 0, "not a usable parameter file (" + read.messages.front() + ")");
  }
  return read;
}
