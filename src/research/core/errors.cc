/*
 * Builds InputError's "FILE:LINE: message" text for what(), while keeping the file, line and bare
 * message for callers that want them apart.
 */
#include "research/core/errors.h"

namespace {
std::string located(const std::string& file, int line, const std::string& message) {
  // A line of 0 or less drops the number, giving "c.txt: message".
  return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}
}  // namespace

InputError::InputError(const std::string& file, int line, const std::string& message)
    : std::runtime_error(located(file, line, message)),
      file_(file),
      line_(line),
      message_(message) {}
