// The research library's errors: what each means to a caller, and the exit
// code a command gives it (command_line.h). what() is the whole message.
#ifndef SYLLEX_RESEARCH_CORE_ERRORS_H_
#define SYLLEX_RESEARCH_CORE_ERRORS_H_

#include <stdexcept>
#include <string>

// Bad input (exit 1): the file's name, the 1-based line (0 when no line
// applies) and what is wrong. what() gives "FILE:LINE: message", or
// "FILE: message" without a line.
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

// An output that could not be written (exit 1): what() names the file and
// the reason.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request that cannot be met as asked (exit 2): options that conflict, an
// output that is also an input, an impossible language.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An artificial language that cannot be made as asked (exit 2).
class LanguageError : public UsageError {
 public:
  using UsageError::UsageError;
};

#endif  // SYLLEX_RESEARCH_CORE_ERRORS_H_
