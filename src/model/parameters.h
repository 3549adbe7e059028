// The learner's parameters and the parameter file: the one home of both, and
// of the default capacities.
//
// A parameter file has fifteen fixed lines and one line per target name:
// line 2 the result file mode, line 5 the memory's capacity in bits, line 6
// the focus's, line 15 the number n of target names, lines 16 to 15 + n the
// names, each kept byte for byte. The other fixed lines are free text. A
// number line counts by its leading decimal integer (blanks skipped, a sign
// allowed, anything after the digits ignored, values beyond 32 bits clamped);
// a line that does not start that way reads as 0. Lines end at a line feed, a
// carriage return just before it included; a file with too few lines reads
// them as empty, or as repeats of a last line that has no line feed.
#ifndef SYLLEX_MODEL_PARAMETERS_H_
#define SYLLEX_MODEL_PARAMETERS_H_

#include <istream>
#include <string>
#include <vector>

constexpr int kDefaultMemory = 150;  // bits
constexpr int kDefaultFocus = 25;    // bits
constexpr int kDefaultResultFileMode = 1;

struct LearnerParameters {
  int memory = kDefaultMemory;  // capacity of the stimuli memory, in bits
  int focus = kDefaultFocus;    // capacity of the focus, in bits
  // Target names (kI/ti/), whose codelength the learner follows.
  std::vector<std::string> targets;
};

// What a parameter file says. A file that cannot be opened leaves the
// defaults; a target count outside 0 to 10,000 leaves no targets read.
struct ParameterFile {
  LearnerParameters parameters;
  int resultFileMode = kDefaultResultFileMode;
  bool opened = false;
  bool targetsRead = false;
  // The learner's complaints about the file, one line each, without ends.
  std::vector<std::string> messages;
};

// Reads the parameter file at path.
ParameterFile readParameterFile(const std::string& path);
// Reads a parameter file's text from a stream that is already open.
ParameterFile parseParameterFile(std::istream& in);

// A parameter file that reads back as these parameters: free lines say what
// each line means, and the title goes on line 1.
std::string parameterFileText(const LearnerParameters& parameters, int resultFileMode,
                              const std::string& title = "syllex parameter file");

#endif  // SYLLEX_MODEL_PARAMETERS_H_
