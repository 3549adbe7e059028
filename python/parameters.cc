/*
 * Gives Python read and write access to the learner's parameter file, through the engine's own
 * reader and writer. Reading parses a path or text with readParameterText and returns its fields
 * as a dict. Writing checks keyword values and renders them with parameterFileText. Targets are
 * held as names inside the file. readTargets turns the caller's words into names on the way in,
 * and wordOfName turns each name back into a word on the way out.
 */
#include "parameters.h"

#include <sstream>
#include <string>

#include "model/input_format.h"
#include "model/parameters.h"
#include "records.h"
#include "research/formats/parameters.h"
#include "text.h"

namespace syllex_python {

namespace {

// input.name is handed to the reader so that its ValueError can name the source together with the
// failing line.
py::dict readParameters(py::handle source) {
  const Input input = readInputObject(source, "parameters", "<text>");
  const ParameterFile read = readParameterText(input.text, input.name);
  py::list targets;
  // The parsed file holds targets as names. Each one is turned back into its word form, so the
  // list can be passed straight back to parameter_file.
  for (const std::string& name : read.parameters.targets) targets.append(pyText(wordOfName(name)));
  py::dict dict;
  dict["memory"] = read.parameters.memory;
  dict["focus"] = read.parameters.focus;
  dict["targets"] = targets;
  dict["result_file_mode"] = read.resultFileMode;
  return dict;
}

py::str parameterFile(py::handle memory, py::handle focus, py::handle targets,
                      py::handle resultFileMode) {
  // Whatever the engine's integers hold: the fixed-file program takes it.
  const long long low = -kMaxCapacity - 1, high = kMaxCapacity;
  LearnerParameters parameters;
  parameters.memory = static_cast<int>(integerArgument(memory, "memory", low, high));
  parameters.focus = static_cast<int>(integerArgument(focus, "focus", low, high));
  const int mode = static_cast<int>(integerArgument(resultFileMode, "result_file_mode", low, high));
  // given keeps the targets as the caller wrote them. It is filled only because readTargets
  // requires it: the file holds names alone.
  std::vector<std::string> given;
  readTargets(targets, &parameters, &given);
  // A line feed inside a name would split one target over two lines of the file, so the name is
  // refused before any text is built.
  for (const std::string& name : parameters.targets) {
    if (name.find('\n') != std::string::npos) {
      throw py::value_error("a target holds a line feed, which would end its line");
    }
  }
  return pyText(parameterFileText(parameters, mode));
}

}  // namespace

void bindParameters(py::module_& m) {
  m.def("read_parameters", &readParameters, py::arg("parameters"),
        "read_parameters(parameters) -> dict\n\n"
        "Reads a parameter file of the fixed-file program syllex (param03.tmp):\n"
        "an os.PathLike path, or a str of its text. Returns memory, focus,\n"
        "targets (in gold form) and result_file_mode, as syllex-segment --params\n"
        "reads them. ValueError naming the line for a file whose capacity or\n"
        "target-count lines are not whole numbers that fit, or that the learner\n"
        "would complain about.");
  // The defaults come from the engine's constants, so parameter_file() with no arguments writes
  // the engine's default file. The docstring writes result_file_mode=1 out by hand and must change
  // with them.
  m.def("parameter_file", &parameterFile, py::kw_only(), py::arg("memory") = kDefaultMemory,
        py::arg("focus") = kDefaultFocus, py::arg("targets") = py::tuple(),
        py::arg("result_file_mode") = kDefaultResultFileMode,
        "parameter_file(*, memory, focus, targets=(), result_file_mode=1) -> str\n\n"
        "The text of a parameter file for the fixed-file program syllex, which\n"
        "read_parameters reads back. targets in gold (kI/ti) or input (kI/ti/)\n"
        "form. result_file_mode: 1 a block every step, 2 the final lexicon only,\n"
        "any other value no result file.");
}

}  // namespace syllex_python
