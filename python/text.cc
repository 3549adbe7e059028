#include "text.h"

#include <sstream>

#include "research/core/input.h"

namespace syllex_python {

py::str pyText(const std::string& text) {
  PyObject* object =
      PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (object == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(object);
}

bool isText(py::handle object) {
  return py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object);
}

std::string cText(py::handle object, const char* what) {
  if (py::isinstance<py::bytes>(object)) return object.cast<std::string>();
  if (!py::isinstance<py::str>(object)) {
    throw py::type_error(std::string(what) + " must be a str, not " +
                         std::string(py::str(object.get_type().attr("__name__"))));
  }
  PyObject* bytes = PyUnicode_AsEncodedString(object.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
}

py::list pyList(const std::vector<std::string>& texts) {
  py::list list;
  for (const std::string& text : texts) list.append(pyText(text));
  return list;
}

// A str that names an existing file was meant as a path: learning its
// characters would be a silent mistake. (A text that happens to name a file
// would have to be one line long and end without a boundary.)
void checkNotAPath(py::handle source, const std::string& text, const char* what) {
  if (!py::isinstance<py::str>(source) || text.empty() || text.size() > 4096 ||
      text.find('\n') != std::string::npos) {
    return;
  }
  if (!py::module_::import("os").attr("path").attr("isfile")(source).cast<bool>()) return;
  throw py::value_error(std::string(what) + " \"" + text +
                        "\" names a file but a str is read as text: pass "
                        "pathlib.Path(\"" +
                        text + "\") to read the file");
}

bool isPath(py::handle object) {
  return py::isinstance(object, py::module_::import("os").attr("PathLike"));
}

Input readInputObject(py::handle source, const char* what, const std::string& textName) {
  if (isText(source)) {
    Input input{cText(source, what), textName};
    checkNotAPath(source, input.text, what);
    skipByteOrderMark(&input.text);
    return input;
  }
  if (!isPath(source)) {
    throw py::type_error(std::string(what) + " must be a str of text or an os.PathLike path, not " +
                         std::string(py::str(source.get_type().attr("__name__"))));
  }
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

Format formatNamed(const std::string& name) { return choiceNamed<Format>(name, "format"); }

Corpus parsed(const Input& input, Format format) {
  return parseCorpus(input.text, format, input.name);
}

std::vector<std::string> messageLines(const MessageTally& tally) {
  std::vector<std::string> out;
  for (const MessageTally::Count& count : tally.counts()) {
    std::istringstream in(count.text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
  }
  for (const std::string& line : tally.repeats()) out.push_back(line);
  return out;
}

void warnMessages(const MessageTally& tally, size_t first, bool counts) {
  const std::vector<MessageTally::Count>& all = tally.counts();
  for (size_t i = first; i < all.size(); ++i) {
    std::string message = all[i].text;
    if (!message.empty() && message.back() == '\n') message.pop_back();
    if (counts && all[i].times > 1) message += " (came " + std::to_string(all[i].times) + " times)";
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 1) != 0) throw py::error_already_set();
  }
}

}  // namespace syllex_python
