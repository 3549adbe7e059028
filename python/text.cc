/*
 * Moves text between Python and the library. Strings cross as UTF-8 with surrogateescape, so bytes
 * that are not UTF-8 come back unchanged. readInputObject takes an input as str or bytes text, a
 * sequence of lines, or an os.PathLike file, and refuses text that looks like a path. The argument
 * checkers raise TypeError naming the keyword, and the ReadOptions builders make parse errors name
 * Python keywords. Engine messages become RuntimeWarnings attributed to the first caller outside
 * the package's wrapper files.
 */
#include "text.h"

#include <sstream>

#include "research/core/input.h"
#include "research/core/numbers.h"

namespace syllex_python {

py::str pyText(const std::string& text) {
  // With surrogateescape a byte that is not valid UTF-8, such as 0xFF, decodes to the lone
  // surrogate U+DCFF, which cText turns back into the same byte.
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(object);
}

bool isText(py::handle object) {
  // bytes count as text as well as str, everywhere isText is used.
  return py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object);
}

std::string typeName(py::handle object) {
  return std::string(py::str(object.get_type().attr("__name__")));
}

std::string cText(py::handle object, const char* what) {
  // bytes are taken as raw bytes, with no decoding.
  if (py::isinstance<py::bytes>(object)) return object.cast<std::string>();
  if (!py::isinstance<py::str>(object)) {
    throw py::type_error(std::string(what) + " must be a str, not " + typeName(object));
  }
  // Reverses pyText's surrogateescape; a surrogate that escape cannot map back makes the encoding
  // fail and raises the pending Python error.
  PyObject* bytes = PyUnicode_AsEncodedString(object.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
}

py::list pyList(const std::vector<std::string>& texts) {
  py::list list;
  for (const std::string& text : texts) list.append(pyText(text));
  return list;
}

namespace {

// The path a str or bytes of this shape would name, when it looks like one.
bool looksLikePath(py::handle source, const std::string& text) {
  // Empty text, text over 4096 bytes, text ending in '/' and text holding any whitespace are never
  // paths, so multi-line corpora and blank-separated syllables stay text.
  if (text.empty() || text.size() > 4096 || text.back() == '/' ||
      text.find_first_of(" \t\n\r\v\f") != std::string::npos) {
    return false;
  }
  if (text[0] == '/' || text[0] == '~' || text.compare(0, 2, "./") == 0 ||
      text.compare(0, 3, "../") == 0) {
    return true;
  }
  // The extension rule needs a last dot after the last slash followed by 1 to 4 letters or digits:
  // "data/corpus.txt" has three ("txt") and counts, while "a.b/c" does not.
  const size_t dot = text.rfind('.');
  const size_t slash = text.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      text.size() - dot - 1 >= 1 && text.size() - dot - 1 <= 4 &&
      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                             dot + 1) == std::string::npos) {
    return true;
  }
  // Last resort: a bare name such as "corpus" is refused only when os.path.exists finds such a
  // file.
  py::object exists = py::module_::import("os").attr("path").attr("exists");
  try {
    return exists(source).cast<bool>();
  } catch (const py::error_already_set&) {
    return false;  // a str that no file name could be (a NUL byte)
  }
}

// A str that was meant as a path: learning its characters would be a silent
// mistake.
void checkNotAPath(py::handle source, const std::string& text, const char* what) {
  if (!looksLikePath(source, text)) return;
  // fsdecode turns a bytes source into a str for both the existence check and the message.
  const bool exists = py::module_::import("os")
                          .attr("path")
                          .attr("exists")(py::module_::import("os").attr("fsdecode")(source))
                          .cast<bool>();
  const std::string shown =
      std::string(py::str(py::module_::import("os").attr("fsdecode")(source)));
  throw py::value_error(
      std::string(what) + " \"" + shown + "\"" + (exists ? " names a file" : " looks like a path") +
      " but a str is read as text: pass pathlib.Path(\"" + shown + "\") to read the file");
}

}  // namespace

bool isPath(py::handle object) {
  // os is imported on each call; it is already loaded, so only the module lookup is repeated.
  return py::isinstance(object, py::module_::import("os").attr("PathLike"));
}

bool isSequence(py::handle object) {
  // dict is excluded because iterating it would yield its keys as lines.
  return !isText(object) && !isPath(object) && py::isinstance<py::iterable>(object) &&
         !py::isinstance<py::dict>(object);
}

std::string listLine(py::handle line, const char* what, int index) {
  if (!isText(line)) {
    throw py::type_error(std::string(what) + ": line " + std::to_string(index) +
                         " must be a str, not " + typeName(line));
  }
  std::string text = cText(line, what);
  // One trailing line feed is dropped; the lines are joined with '\n' later, so an inner one would
  // silently split the line in two.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.find('\n') != std::string::npos) {
    // The index counts from 1, as readInputObject passes ++index.
    throw InputError(what, index,
                     "the line holds a line feed before its end, which would split it");
  }
  return text;
}

Input readInputObject(py::handle source, const char* what, const std::string& textName) {
  if (isText(source)) {
    Input input{cText(source, what), textName};
    checkNotAPath(source, input.text, what);
    skipByteOrderMark(&input.text);
    return input;
  }
  if (isSequence(source)) {
    Input input{"", textName};
    int index = 0;
    // Every line gains a line feed, so ["a", "b"] becomes "a\nb\n".
    for (py::handle line : source) input.text += listLine(line, what, ++index) + '\n';
    skipByteOrderMark(&input.text);
    return input;
  }
  if (!isPath(source)) {
    throw py::type_error(std::string(what) +
                         " must be a str of text or an os.PathLike path, or a list of its lines, "
                         "not " +
                         typeName(source));
  }
  // Opened in binary so Python neither decodes nor translates line ends; failure to open
  // propagates as Python's OSError.
  py::object file = py::module_::import("io").attr("open")(source, "rb");
  py::object data;
  try {
    data = file.attr("read")();
  } catch (...) {
    file.attr("close")();
    throw;
  }
  file.attr("close")();
  py::module_ os = py::module_::import("os");
  Input input{data.cast<std::string>(), std::string(py::str(os.attr("fsdecode")(source)))};
  skipByteOrderMark(&input.text);
  return input;
}

long long integerArgument(py::handle value, const char* name, long long minimum,
                          long long maximum) {
  // bool is refused although it is an int; any object with __index__ is accepted.
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int, not " + typeName(value) + " (" +
                         std::string(py::repr(value)).substr(0, 40) + ")");
  }
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  // Going through the decimal text lets parseDecimal range-check Python ints of any size without
  // overflowing.
  return parseDecimal(std::string(py::str(index)), name, minimum, maximum);
}

unsigned long long unsignedArgument(py::handle value, const char* name) {
  if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int, not " + typeName(value) + " (" +
                         std::string(py::repr(value)).substr(0, 40) + ")");
  }
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!index) throw py::error_already_set();
  return parseUnsignedDecimal(std::string(py::str(index)), name);
}

std::string textArgument(py::handle value, const char* name) {
  // Only str is accepted here, not bytes, unlike cText.
  if (!py::isinstance<py::str>(value)) {
    throw py::type_error(std::string(name) + " must be a str, not " + typeName(value) + " (" +
                         std::string(py::repr(value)).substr(0, 40) + ")");
  }
  return value.cast<std::string>();
}

Format formatNamed(const std::string& name) { return choiceNamed<Format>(name, "format"); }

Format formatArgument(py::handle value, const char* name, const std::vector<Format>& allowed) {
  return choiceNamed<Format>(textArgument(value, name), name, allowed);
}

ReadOptions pythonReading(const char* formatKeyword) {
  ReadOptions options;
  // Python callers get syllables required, with keyword-style hints naming formatKeyword and
  // prepared.
  options.requireSyllables = true;
  options.keywords = true;
  options.formatOption = formatKeyword;
  options.preparedOption = "prepared";
  return options;
}

ReadOptions preparedReading() {
  // formatOption is the opening of a call and hintEnd its closing parenthesis.
  ReadOptions options = pythonReading("syllex.convert(prepared, to='wordseg-prepared', format");
  options.hintEnd = ")";
  return options;
}

Corpus parsed(const Input& input, Format format, const ReadOptions& options) {
  return parseCorpus(input.text, format, input.name, options);
}

Corpus preparedSyllables(py::handle prepared, std::string* name) {
  // name must not be null: it is written unconditionally.
  const Input input = readInputObject(prepared, "prepared", "<prepared>");
  *name = input.name;
  return parsed(input, Format::kPrepared, preparedReading());
}

Corpus readCorpusObject(py::handle corpus, Format format, py::handle prepared,
                        const char* formatKeyword) {
  ReadOptions reading = pythonReading(formatKeyword);
  Corpus syllables;
  if (!prepared.is_none()) {
    if (format != Format::kWordsegGold) {
      throw py::value_error(std::string("prepared serves ") + formatKeyword +
                            "='wordseg-gold' only");
    }
    // syllables stays in scope until the parse below, which reads it through reading.syllables.
    syllables = preparedSyllables(prepared, &reading.syllablesName);
    reading.syllables = &syllables;
  }
  return parsed(readInputObject(corpus, "corpus", "<text>"), format, reading);
}

std::vector<std::string> messageLines(const MessageTally& tally) {
  std::vector<std::string> out;
  for (const MessageTally::Count& count : tally.counts()) {
    std::istringstream in(count.text);
    // A count's text may span several lines; each line becomes its own entry, and the repeat lines
    // follow after all the counts.
    for (std::string line; std::getline(in, line);) out.push_back(line);
  }
  for (const std::string& line : tally.repeats()) out.push_back(line);
  return out;
}

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int warningLevel() {
  // Public functions are wrapped by the package (syllex/_arguments.py, and
  // for some syllex/__init__.py around that): the warning belongs to the
  // first caller outside it.
  int level = 1;
  // The frame is borrowed, so it gets its own reference here to match the decrements in the loop.
  PyFrameObject* frame = PyEval_GetFrame();
  Py_XINCREF(frame);
  while (frame != nullptr) {
    PyCodeObject* code = PyFrame_GetCode(frame);
    const std::string file = py::str(reinterpret_cast<PyObject*>(code->co_filename));
    Py_DECREF(code);
    // Each wrapper-file frame adds one level: with user code calling __init__.py calling
    // _arguments.py, level ends at 3, which is the user code.
    if (!endsWith(file, "syllex/_arguments.py") && !endsWith(file, "syllex/__init__.py")) break;
    ++level;
    // PyFrame_GetBack returns a new reference, so the current frame can be released.
    PyFrameObject* back = PyFrame_GetBack(frame);
    Py_DECREF(frame);
    frame = back;
  }
  // Releases the frame the loop stopped at; it is null when the whole stack was wrapper frames.
  Py_XDECREF(frame);
  return level;
}

void warnMessages(const MessageTally& tally, size_t first, bool counts) {
  const std::vector<MessageTally::Count>& all = tally.counts();
  // Starts at first, so a caller can warn only of messages that came after its last call.
  for (size_t i = first; i < all.size(); ++i) {
    std::string message = all[i].text;
    if (!message.empty() && message.back() == '\n') message.pop_back();
    if (counts && all[i].times > 1) message += " (came " + std::to_string(all[i].times) + " times)";
    // A nonzero result means a warnings filter turned the warning into an exception, which is
    // raised.
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), warningLevel()) != 0) {
      throw py::error_already_set();
    }
  }
}

void warnOnce(const std::string& message) {
  // An empty message is skipped, so callers may pass a text that can be empty.
  if (message.empty()) return;
  if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), warningLevel()) != 0) {
    throw py::error_already_set();
  }
}

}  // namespace syllex_python
