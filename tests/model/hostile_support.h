// What the hostile runs of the program share: a sandbox folder per case, the
// program's outcome, parameter files and the messages it may print.
#ifndef SYLLEX_TESTS_MODEL_HOSTILE_SUPPORT_H_
#define SYLLEX_TESTS_MODEL_HOSTILE_SUPPORT_H_

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "test_util.h"

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

const std::string kTableFull =
    "ERREUR : la table des chunks est pleine (9999 chunks), aucun nouveau chunk ne peut etre "
    "cree.\n";
const std::string kBadItemCount = "ERREUR : nombre d'items cibles impossible : ";
const std::string kOpenResult = "ERREUR : impossible d'ouvrir le fichier de sortie en ecriture.\n";
const std::string kOpenCurves =
    "ERREUR : impossible d'ouvrir le fichier du decours temporel en ecriture.\n";
const std::string kFailResult = "ERREUR : echec de l'ecriture du fichier de sortie.\n";
const std::string kFailCurves = "ERREUR : echec de l'ecriture du fichier du decours temporel.\n";
const std::string kAveragesFull = "ERREUR : le tableau averagedTimeCourse depasse la borne sup.\n";
const std::string kShiftWarning =
    "ATTENTION : il est possible que cela soit source d'erreur et que shiftUp ne fonctionne pas\n";

// A run that hangs is killed, so that it fails instead of stalling the suite.
constexpr int kTimeoutSeconds = 60;

inline void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string repeat(const std::string& piece, int times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

inline size_t countOf(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Standard output without the progress bar, which shares lines with messages.
inline std::string withoutBar(std::string out) {
  out.erase(std::remove(out.begin(), out.end(), '_'), out.end());
  return out;
}

inline std::string withoutWarnings(std::string out) {
  for (size_t at = out.find(kShiftWarning); at != std::string::npos; at = out.find(kShiftWarning)) {
    out.erase(at, kShiftWarning.size());
  }
  return out;
}

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The 15 fixed lines of a parameter file (lines 2, 5, 6 and 15 used), then the
// item names.
inline std::vector<std::string> paramLines(const std::string& mode,
                                           const std::string& stimuli = "150",
                                           const std::string& focus = "25",
                                           const std::vector<std::string>& names = {}) {
  std::vector<std::string> lines = {"hostile", mode, "-", "-", stimuli, focus};
  for (int line = 7; line <= 14; ++line) lines.push_back("-");
  lines.push_back(std::to_string(names.size()));
  lines.insert(lines.end(), names.begin(), names.end());
  return lines;
}

inline std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

inline std::string params(const std::string& mode, const std::string& stimuli = "150",
                          const std::string& focus = "25",
                          const std::vector<std::string>& names = {}) {
  return joinLines(paramLines(mode, stimuli, focus, names));
}

// Deterministic bytes of every value, the NUL byte and "/" included.
inline std::string garbage(uint32_t seed, size_t size) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// A final-form result file: the lexicon-size line, then text and codelength
// lines. Empty when the file does not have that shape.
struct Lexicon {
  bool wellFormed = false;
  std::vector<std::string> texts;
};

inline Lexicon parseLexicon(const std::string& result) {
  Lexicon lexicon;
  const std::vector<std::string> lines = splitLines(result);
  if (lines.empty() || result.back() != '\n') return lexicon;
  const std::string& sizeLine = lines[0];
  if (sizeLine.size() < 3 || sizeLine.front() != ' ' || sizeLine.back() != ' ') return lexicon;
  const size_t size = std::stoul(sizeLine.substr(1));
  if (lines.size() != 1 + 2 * size) return lexicon;
  for (size_t i = 0; i < size; ++i) {
    const std::string& codelength = lines[2 + 2 * i];
    if (codelength.size() < 3 || codelength.front() != ' ' || codelength.back() != ' ') {
      return lexicon;
    }
    lexicon.texts.push_back(lines[1 + 2 * i]);
  }
  lexicon.wellFormed = true;
  return lexicon;
}

// Whether text is a run of the given syllables (each with its "/").
inline bool spelledBy(const std::string& text, const std::vector<std::string>& syllables) {
  if (text.empty()) return true;
  for (const std::string& syllable : syllables) {
    if (text.compare(0, syllable.size(), syllable) == 0 &&
        spelledBy(text.substr(syllable.size()), syllables)) {
      return true;
    }
  }
  return false;
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  bool inputsIntact = true;
};

// What every run must give, whatever its input: exit code 0 (no crash, no
// sanitizer abort, no timeout), an empty standard error, input files unchanged.
inline testing::AssertionResult endedCleanly(const Outcome& run) {
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
    return testing::AssertionFailure()
           << "status " << run.status << " (exit code " << WEXITSTATUS(run.status)
           << "; 137 is a kill after " << kTimeoutSeconds << " s)\nstderr:\n"
           << run.err.substr(0, 4000);
  }
  if (!run.err.empty()) {
    return testing::AssertionFailure() << "standard error:\n" << run.err.substr(0, 4000);
  }
  if (!run.inputsIntact) return testing::AssertionFailure() << "an input file was changed";
  return testing::AssertionSuccess();
}

// A fresh folder for one case: the program runs in work/, its standard output
// and error are kept beside it. Removed with everything in it at the end.
class Sandbox {
 public:
  Sandbox() {
    static int serial = 0;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::temp_directory_path() / ("syllex_hostile_" + std::to_string(::getpid()) + "_" +
                                         test->name() + "_" + std::to_string(++serial));
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    // Open to others, for the runs under an unprivileged user.
    fs::permissions(root_, fs::perms(0755));
    fs::permissions(root_ / "work", fs::perms(0755));
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::permissions(root_ / "work", fs::perms(0755), ignored);
    fs::remove_all(root_, ignored);
  }

  fs::path path(const std::string& name) const { return root_ / "work" / name; }
  void write(const std::string& name, const std::string& text) const {
    writeFile(path(name), text);
  }
  std::string read(const std::string& name) const { return readFile(path(name)); }

  // Runs the program in work/, behind prefix (a command that runs it as
  // another user, or nothing).
  Outcome run(const std::string& prefix = "") const {
    const std::string param = snapshot("param03.tmp");
    const std::string corpus = snapshot("corpus.tmp");
    const std::string command = "cd '" + (root_ / "work").string() + "' && timeout -s KILL " +
                                std::to_string(kTimeoutSeconds) + " " + prefix + "'" + SYLLEX_BIN +
                                "' > ../stdout.out 2> ../stderr.out < /dev/null";
    Outcome run;
    run.status = std::system(command.c_str());
    run.out = readFile(root_ / "stdout.out");
    run.err = readFile(root_ / "stderr.out");
    run.inputsIntact = snapshot("param03.tmp") == param && snapshot("corpus.tmp") == corpus;
    return run;
  }

 private:
  std::string snapshot(const std::string& name) const {
    return fs::is_regular_file(path(name)) ? read(name) : std::string("<none>");
  }

  fs::path root_;
};

// A corpus of 160 ids for the parameter cases: enough for all ten averages.
const std::string kWords = repeat("ba/bi/bu//", 40);

}  // namespace

#endif  // SYLLEX_TESTS_MODEL_HOSTILE_SUPPORT_H_
