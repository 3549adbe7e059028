// Text and inputs between Python and C++.
//
// Text crosses as UTF-8 with surrogate escapes, so any byte of a corpus
// survives the round trip through a Python str. A str (or bytes) is always
// text; an os.PathLike is a file, read with Python's own open so that the
// usual OSError subclasses and messages reach the caller.
#ifndef SYLLEX_PYTHON_TEXT_H_
#define SYLLEX_PYTHON_TEXT_H_

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "research/formats/corpus.h"
#include "research/learner/messages.h"

namespace syllex_python {

namespace py = pybind11;

py::str pyText(const std::string& text);
bool isText(py::handle object);
// The bytes of a str or bytes; TypeError naming what for anything else.
std::string cText(py::handle object, const char* what);
py::list pyList(const std::vector<std::string>& texts);

// An input's text and the name messages give it.
struct Input {
  std::string text;
  std::string name;
};
// A str or bytes is text named textName; an os.PathLike is read whole.
Input readInputObject(py::handle source, const char* what, const std::string& textName);
bool isPath(py::handle object);

Format formatNamed(const std::string& name);
// A corpus read from an input the way syllex-segment reads it.
Corpus parsed(const Input& input, Format format);

// The engine's messages as a command shows them: each distinct message's
// lines once, then a line for each that came more than once.
std::vector<std::string> messageLines(const MessageTally& tally);
// Issues a RuntimeWarning for each distinct message from the first-th on,
// the message's lines joined; with counts, "(came N times)" after each that
// came more than once.
void warnMessages(const MessageTally& tally, size_t first, bool counts);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_TEXT_H_
