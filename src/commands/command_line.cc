/*
 * Gives the research commands their shared command-line behaviour. The file-level name, set by
 * setUpCommand, prefixes every message that warn, runCommand, PrefixedMessages and ProgressBar
 * write to standard error. runCommand turns misspelled long options and CLI11 parse errors into
 * exit code 2, and turns exceptions from the command's body into 2 or 1. Other helpers wrap the
 * library's decimal reader and choice names as CLI11 checks, draw a progress bar on a terminal,
 * and align a TSV table for reading. setUpCommand has to run before options are added and before
 * anything prints.
 */
#include "commands/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>

#include "research/core/numbers.h"
#include "research/core/suggestions.h"

namespace {
// Stays "syllex" until setUpCommand replaces it with the app's name.
std::string name = "syllex";
}  // namespace

const std::string& commandName() { return name; }

void warn(const std::string& message) { std::cerr << name << ": " << message << '\n'; }

namespace {
const char kExitCodes[] =
    "Exit status: 0 success; 1 unreadable or malformed input, or an output that cannot be "
    "written (no output is replaced then); 2 a usage error.";
}  // namespace

void setUpCommand(CLI::App& app, const std::string& description, const std::string& footer) {
  name = app.get_name();
  app.description(description);
  // A given footer comes first, then a blank line, then the exit codes.
  app.footer(footer.empty() ? std::string(kExitCodes) : footer + "\n\n" + kExitCodes);
  app.set_version_flag("--version", name + " " SYLLEX_VERSION);
  // CLI11 applies option_defaults only to options added after this call, which is why setUpCommand
  // must come before the add_option calls.
  app.option_defaults()->always_capture_default();
}

namespace {

// "--memroy: no such option (did you mean --memory?)", a line for each
// argument before "--" that is written as a long option the command does not
// have; "" when there is none. Looked for before parsing, so that a typo is
// named before any other complaint (a required argument that seems missing).
std::string unknownOptions(const CLI::App& app, int argc, char** argv) {
  std::vector<std::string> longNames;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& longName : option->get_lnames()) longNames.push_back(longName);
  }
  std::string message;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") break;
    // This skips short options and the bare "-" and "--".
    if (argument.size() < 3 || argument.compare(0, 2, "--") != 0) continue;
    // For "--seed=3", find gives 6 and the length is 4, so given is "seed". With no '=', npos - 2
    // wraps to a huge length and substr takes the rest of the argument.
    const std::string given = argument.substr(2, argument.find('=') - 2);
    if (std::find(longNames.begin(), longNames.end(), given) != longNames.end()) continue;
    std::string line = "--" + given + ": no such option";
    const std::string close = closestName(given, longNames);
    if (!close.empty()) line += " (did you mean --" + close + "?)";
    // warn prefixes only the first line, so each later line carries its own "NAME: ".
    message += (message.empty() ? "" : "\n" + name + ": ") + line;
  }
  return message;
}

}  // namespace

int runCommand(CLI::App& app, int argc, char** argv, const std::function<int()>& body) {
  const std::string unknown = unknownOptions(app, argc, argv);
  if (!unknown.empty()) {
    warn(unknown);
    std::cerr << "Run '" << name << " --help' for the options.\n";
    return 2;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    warn(e.what());
    std::cerr << "Run '" << name << " --help' for the options.\n";
    return 2;
  }
  try {
    return body();
  } catch (const UsageError& e) {
    warn(e.what());
    std::cerr << "Run '" << name << " --help' for the options.\n";
    return 2;
  } catch (const InputError& e) {
    warn(e.what());
  } catch (const OutputError& e) {
    warn(e.what());
  } catch (const std::bad_alloc&) {
    warn("out of memory");
  } catch (const std::exception& e) {
    warn(std::string("cannot go on: ") + e.what());
  } catch (...) {
    warn("cannot go on: an unknown error");
  }
  return 1;
}

PrefixedMessages::PrefixedMessages()
    : tally_([](const std::string& line) { std::cerr << name << ": " << line << '\n'; }) {}

// finish comes before repeats, so the counts are complete when the closing lines are written at
// the end of the tally's scope.
PrefixedMessages::~PrefixedMessages() {
  tally_.finish();
  for (const std::string& line : tally_.repeats()) std::cerr << name << ": " << line << '\n';
}

// For "-o,--output": "-o" is skipped, then at start 3 the comma search fails and is clamped to the
// size, giving "--output". When no name is long, the first name is returned. start passes the size
// only after the last piece.
std::string optionName(const std::string& names) {
  size_t start = 0;
  while (start <= names.size()) {
    const size_t comma = std::min(names.find(',', start), names.size());
    const std::string name = names.substr(start, comma - start);
    if (name.compare(0, 2, "--") == 0) return name;
    start = comma + 1;
  }
  return names.substr(0, names.find(','));
}

// The refusal becomes a CLI11 ValidationError, a ParseError, so runCommand reports it with exit
// code 2.
long long decimalOption(const std::string& text, const std::string& option, long long minimum,
                        long long maximum) {
  try {
    return parseDecimal(text, option, minimum, maximum);
  } catch (const UsageError& e) {
    throw CLI::ValidationError(e.what());
  }
}

unsigned long long unsignedDecimalOption(const std::string& text, const std::string& option) {
  try {
    return parseUnsignedDecimal(text, option);
  } catch (const UsageError& e) {
    throw CLI::ValidationError(e.what());
  }
}

// listed, such as "{corpus,gold}", serves as the check's description in --help and in the refusal,
// after which didYouMean's suggestion follows.
CLI::Validator choiceCheck(const std::vector<std::string>& names) {
  std::string listed;
  for (const std::string& name : names) listed += (listed.empty() ? "" : ",") + name;
  listed = "{" + listed + "}";
  return CLI::Validator(
      [names, listed](std::string& text) -> std::string {
        if (std::find(names.begin(), names.end(), text) != names.end()) return "";
        return text + " not in " + listed + didYouMean(text, names, "");
      },
      listed);
}

namespace {
double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The start time is taken at construction, so the rate counts from there.
ProgressBar::ProgressBar(bool wanted, std::string unit)
    : shown_(wanted && ::isatty(STDERR_FILENO)), start_(now()), unit_(std::move(unit)) {}

ProgressBar::~ProgressBar() {
  // "\r\033[K" returns to the start of the line and clears it. This is done only if a bar was
  // drawn.
  if (drawn_) std::fprintf(stderr, "\r\033[K");
}

void ProgressBar::update(long done, long total) {
  // A total of zero or less would divide by zero below.
  if (!shown_ || total <= 0) return;
  const double t = now();
  // Draws happen at most every 0.1 s, but the last one (done reaching total) is always drawn.
  if (last_ >= 0 && t - last_ < 0.1 && done < total) return;
  last_ = t;
  drawn_ = true;
  const double elapsed = t - start_;
  const double rate = elapsed > 0 ? done / elapsed : 0.0;
  const double left = rate > 0 ? (total - done) / rate : 0.0;
  const int width = 30;
  // With 50 of 200 done, 0.25 × 30 gives 7: "%.*s" prints 7 '#' from the 30-character run, then 23
  // spaces pad the bar, and the percent shows 25.
  const int filled = static_cast<int>(static_cast<double>(done) / total * width);
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%  %.0f %s/s  %.0f s left\033[K", name.c_str(), filled,
               "##############################", width - filled, "",
               static_cast<int>(100.0 * done / total), rate, unit_.c_str(), left);
  std::fflush(stderr);
}

namespace {

// "NA" counts as a number, and so does a field strtod reads to its end ("3.5", not "3.5x" or "").
bool isNumberField(const std::string& field) {
  if (field == "NA") return true;
  char* end = nullptr;
  std::strtod(field.c_str(), &end);
  return !field.empty() && end == field.c_str() + field.size();
}

// Columns a terminal gives the text: a byte that starts a UTF-8 character.
size_t displayWidth(const std::string& text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

}  // namespace

// The first row is the header and is kept as it is. A column is numeric only if every later field
// in it is a number, and those fields pass through readableNumber.
std::string terminalTable(const std::string& tsv) {
  std::vector<std::vector<std::string>> rows;
  std::vector<size_t> widths;
  std::vector<bool> numeric;
  std::istringstream lines(tsv);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) {
      const size_t column = cells.size();
      if (column == widths.size()) {
        widths.push_back(0);
        numeric.push_back(true);
      }
      const bool header = rows.empty();
      if (!header && !isNumberField(field)) numeric[column] = false;
      cells.push_back(header ? field : readableNumber(field));
      widths[column] = std::max(widths[column], displayWidth(cells.back()));
    }
    rows.push_back(std::move(cells));
  }
  std::string text;
  for (const auto& cells : rows) {
    for (size_t i = 0; i < cells.size(); ++i) {
      // Numeric columns are padded on the left so they align right. Others are padded on the
      // right, except the row's last cell, which gets no trailing spaces.
      const std::string pad(widths[i] - displayWidth(cells[i]), ' ');
      if (i > 0) text += "  ";
      if (numeric[i]) {
        text += pad + cells[i];
      } else {
        text += cells[i];
        if (i + 1 < cells.size()) text += pad;
      }
    }
    text += '\n';
  }
  return text;
}
