// What every research command shares: option parsing with CLI11, exit codes
// and messages in the habits of Unix tools.
//
// Exit codes: 0 success; 1 unreadable or malformed input, or an output that
// cannot be written (InputError, OutputError, and any other error, which is
// never left to abort the program); 2 a usage error (CLI11's, UsageError,
// LanguageError), with a one-line hint. Messages go to standard error,
// prefixed with the command's name; --help and --version print to standard
// output, and --help ends with the exit codes.
#ifndef SYLLEX_COMMANDS_COMMAND_LINE_H_
#define SYLLEX_COMMANDS_COMMAND_LINE_H_

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "research/core/choices.h"
#include "research/core/errors.h"
#include "research/learner/messages.h"

// Sets the command's name, description, --version flag and the exit codes
// at the end of --help; footer, if given, comes before them.
void setUpCommand(CLI::App& app, const std::string& description, const std::string& footer = "");

// An integer option read as a decimal number only ("010" is ten, "0x20" and
// "" are refused) that must lie in [minimum, the type's maximum]: a value that
// does not fit is refused, never saturated. The value's current content is
// its default.
template <typename T>
CLI::Option* addInteger(CLI::App& app, const std::string& name, T& value,
                        const std::string& description, T minimum);

// A list of such integers separated by commas (2,2,3), each at least minimum.
template <typename T>
CLI::Option* addIntegers(CLI::App& app, const std::string& name, std::vector<T>& values,
                         const std::string& description, T minimum);

// An option naming a value of an enum (its table in core/choices.h), only
// those of allowed when it is not empty. The value's current content is its
// default.
template <typename E>
CLI::Option* addChoice(CLI::App& app, const std::string& name, E& value,
                       const std::string& description, const std::vector<E>& allowed = {});

// A list of such values, separated by commas or given one an option.
template <typename E>
CLI::Option* addChoices(CLI::App& app, const std::string& name, std::vector<E>& values,
                        const std::string& description);

// Parses the arguments, then runs body, whose return value becomes the exit
// code; errors become messages and exit codes as above.
int runCommand(CLI::App& app, int argc, char** argv, const std::function<int()>& body);

// The stream for the engine's messages: each distinct message goes to
// standard error once, as "NAME: line", when it first comes; at the end, a
// line for each message that came again says how many times it came.
class PrefixedMessages {
 public:
  PrefixedMessages();
  ~PrefixedMessages();
  std::ostream& stream() { return tally_.stream(); }

 private:
  MessageTally tally_;
};

// A progress bar on standard error (percent, rate, time left), drawn only
// when standard error is a terminal, at most ten times a second.
class ProgressBar {
 public:
  // unit names what done and total count ("syllables", "learners").
  explicit ProgressBar(bool wanted, std::string unit = "syllables");
  ~ProgressBar();  // clears the bar's line
  void update(long done, long total);

 private:
  bool shown_;
  bool drawn_ = false;
  double start_;
  double last_ = -1.0;
  std::string unit_;
};

// Writes "NAME: message" to standard error.
void warn(const std::string& message);

// A TSV table as a person reads it at a terminal: numbers to 3 significant
// digits (readableNumber), columns aligned by two spaces, numbers to the
// right. Files and pipes get the exact TSV; this is for the eye only.
std::string terminalTable(const std::string& tsv);
const std::string& commandName();

// The name messages give an option of several names ("-o,--output",
// "--words-per-utterance,--boundary-every"): its first long one.
std::string optionName(const std::string& names);

// The library's decimal reader (core/numbers.h) for addInteger; its refusal
// as a CLI::ValidationError.
long long decimalOption(const std::string& text, const std::string& name, long long minimum,
                        long long maximum);
unsigned long long unsignedDecimalOption(const std::string& text, const std::string& name);

// A check of a choice's name, described as CLI::IsMember describes its names
// ({corpus,gold,tagged}), whose refusal suggests the closest name.
CLI::Validator choiceCheck(const std::vector<std::string>& names);

template <typename T>
CLI::Option* addInteger(CLI::App& app, const std::string& name, T& value,
                        const std::string& description, T minimum) {
  CLI::Option* option = app.add_option_function<std::string>(
      name,
      [&value, name = optionName(name), minimum](const std::string& text) {
        if (std::is_unsigned<T>::value && sizeof(T) == sizeof(unsigned long long)) {
          value = static_cast<T>(unsignedDecimalOption(text, name));
        } else {
          value =
              static_cast<T>(decimalOption(text, name, static_cast<long long>(minimum),
                                           static_cast<long long>(std::numeric_limits<T>::max())));
        }
      },
      description);
  option->type_name("INT")->default_str(std::to_string(value));
  return option;
}

template <typename T>
CLI::Option* addIntegers(CLI::App& app, const std::string& name, std::vector<T>& values,
                         const std::string& description, T minimum) {
  CLI::Option* option = app.add_option_function<std::vector<std::string>>(
      name,
      [&values, name = optionName(name), minimum](const std::vector<std::string>& texts) {
        values.clear();
        for (const std::string& text : texts) {
          values.push_back(
              static_cast<T>(decimalOption(text, name, static_cast<long long>(minimum),
                                           static_cast<long long>(std::numeric_limits<T>::max()))));
        }
      },
      description);
  option->type_name("INT,...")->delimiter(',');
  return option;
}

template <typename E>
CLI::Option* addChoice(CLI::App& app, const std::string& name, E& value,
                       const std::string& description, const std::vector<E>& allowed) {
  std::vector<std::string> names;
  for (const Choice<E>& choice : kChoices<E>) {
    if (allowed.empty() ||
        std::find(allowed.begin(), allowed.end(), choice.value) != allowed.end()) {
      names.push_back(choice.name);
    }
  }
  CLI::Option* option = app.add_option_function<std::string>(
      name, [&value](const std::string& text) { parseChoice(text, &value); }, description);
  option->check(choiceCheck(names))->type_name("TEXT")->default_str(choiceName(value));
  return option;
}

template <typename E>
CLI::Option* addChoices(CLI::App& app, const std::string& name, std::vector<E>& values,
                        const std::string& description) {
  std::string defaults;
  for (E value : values) defaults += std::string(defaults.empty() ? "" : ",") + choiceName(value);
  CLI::Option* option = app.add_option_function<std::vector<std::string>>(
      name,
      [&values](const std::vector<std::string>& texts) {
        values.clear();
        for (const std::string& text : texts) parseChoice(text, &values.emplace_back());
      },
      description);
  option->check(choiceCheck(choiceNames<E>()))
      ->type_name("TEXT")
      ->delimiter(',')
      ->default_str("[" + defaults + "]");
  return option;
}

#endif  // SYLLEX_COMMANDS_COMMAND_LINE_H_
