#include "model/parameters.h"

#include <fstream>

#include "model/text_file.h"

namespace {
// Target counts beyond this cannot come from a sensible parameter file.
constexpr int kMaxTargets = 10000;
}  // namespace

ParameterFile readParameterFile(const std::string& path) {
  std::ifstream file;
  // A folder is never opened, so it takes the same error path as a missing file and opened stays
  // false.
  if (!isFolder(path)) file.open(path);
  if (!file.is_open()) {
    ParameterFile read;
    read.messages.push_back("ERREUR : impossible d'ouvrir le fichier des parametres en lecture");
    return read;
  }
  return parseParameterFile(file);
}

ParameterFile parseParameterFile(std::istream& in) {
  ParameterFile read;
  read.opened = true;
  LineReader reader(in);
  reader.next();
  read.resultFileMode = parseNumberLine(reader.next());
  reader.next();
  reader.next();
  read.parameters.memory = parseNumberLine(reader.next());
  read.parameters.focus = parseNumberLine(reader.next());
  for (int line = 7; line <= 14; ++line) reader.next();
  const int count = parseNumberLine(reader.next());
  // Out of range, the parameters keep no targets and targetsRead stays false; memory, focus and
  // mode are still filled.
  if (count < 0 || count > kMaxTargets) {
    read.messages.push_back("ERREUR : nombre d'items cibles impossible : " + std::to_string(count));
    return read;
  }
  read.targetsRead = true;
  for (int i = 0; i < count; ++i) read.parameters.targets.push_back(reader.next());
  return read;
}

std::string parameterFileText(const LearnerParameters& parameters, int resultFileMode,
                              const std::string& title) {
  std::string text = title + "\n";
  text += std::to_string(resultFileMode) +
          "\tresult file mode: 1 = a block every step, 2 = final lexicon only, other = none\n";
  text += "-\n-\n";
  text += std::to_string(parameters.memory) + "\tcapacity of the stimuli memory in bits\n";
  text += std::to_string(parameters.focus) + "\tcapacity of the focus in bits\n";
  for (int line = 7; line <= 14; ++line) text += "-\n";
  text +=
      std::to_string(parameters.targets.size()) + "\tnumber of target items, one per line below\n";
  for (const std::string& name : parameters.targets) text += name + "\n";
  return text;
}
