// Text, inputs and arguments between Python and C++.
//
// Text crosses as UTF-8 with surrogate escapes, so any byte of a corpus
// survives the round trip through a Python str. An input is
//   - a str or bytes: text, unless it looks like a path (see below);
//   - a list, tuple or other iterable (an open file) of lines, each a str or
//     bytes, with or without its line end (what f.readlines() and
//     str.splitlines() give): the lines joined;
//   - an os.PathLike: a file, read with Python's own open so that the usual
//     OSError subclasses and messages reach the caller.
// A str or bytes is refused as a path given by mistake (ValueError, "pass
// pathlib.Path(...)") when it is one line with no blank that does not end with
// "/" and that names an existing file or folder, starts with "/", "./", "../"
// or "~", or ends in a file extension (a "." then 1 to 4 letters or digits
// after its last "/": corpus.txt, gold.tmp). Read as text it would be a
// corpus of one or two syllables; a text of that shape goes as a list: [text].
//
// Arguments are checked here, by name: a whole number is an int (or has
// __index__, as numpy's integers do; not a bool, not a float), read by the
// library's decimal reader; a name of a choice is a str.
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
// The name of an object's type, for messages.
std::string typeName(py::handle object);

// An input's text and the name messages give it.
struct Input {
  std::string text;
  std::string name;
};
// An input as above; text is named textName ("<text>"), a file by its path.
Input readInputObject(py::handle source, const char* what, const std::string& textName);
bool isPath(py::handle object);
// An iterable (of lines, of utterances) that is neither text, a path nor a
// dict.
bool isSequence(py::handle object);
// One line of a list: its line end ("\n", "\r\n") dropped; ValueError naming
// the list and the line's place for a line feed elsewhere in it.
std::string listLine(py::handle line, const char* what, int index);

// A whole-number argument within [minimum, maximum]: TypeError "memory must be
// an int, not float (100.5)", ValueError "memory: 2147483648 is out of range:
// ...".
long long integerArgument(py::handle value, const char* name, long long minimum, long long maximum);
unsigned long long unsignedArgument(py::handle value, const char* name);
// A str argument: TypeError "format must be a str, not int (3)".
std::string textArgument(py::handle value, const char* name);

Format formatNamed(const std::string& name);
// A format named by a keyword (format, text_format, ...): one of allowed, or
// of them all when it is empty.
Format formatArgument(py::handle value, const char* name, const std::vector<Format>& allowed = {});
// How a Python function reads a corpus: syllables required, hints naming its
// keywords (formatKeyword='tagged', prepared=).
ReadOptions pythonReading(const char* formatKeyword = "format");
// How a prepared text is read: a text in another format is converted first,
// as its hint says (syllex.convert(prepared, to='wordseg-prepared',
// format='gold')).
ReadOptions preparedReading();
// The syllables of prepared= (an input in wordseg-prepared) for reading a
// wordseg-gold text; *name gets the input's name for messages.
Corpus preparedSyllables(py::handle prepared, std::string* name);
// A corpus read from an input the way the commands read theirs.
Corpus parsed(const Input& input, Format format, const ReadOptions& options = pythonReading());
// A corpus from an input object in the format named by formatKeyword; for
// wordseg-gold the syllables of prepared (an input in wordseg-prepared), which
// serves that format only.
Corpus readCorpusObject(py::handle corpus, Format format, py::handle prepared,
                        const char* formatKeyword);

// The engine's messages as a command shows them: each distinct message's
// lines once, then a line for each that came more than once.
std::vector<std::string> messageLines(const MessageTally& tally);
// Issues a RuntimeWarning for each distinct message from the first-th on,
// the message's lines joined; with counts, "(came N times)" after each that
// came more than once.
void warnMessages(const MessageTally& tally, size_t first, bool counts);
// The stack level that attributes a warning to the caller of the public
// function, through the package's wrapper when there is one.
int warningLevel();
// Issues one RuntimeWarning with the message, unless it is empty.
void warnOnce(const std::string& message);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_TEXT_H_
