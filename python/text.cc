#include "text.h"

#include <sstream>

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

bool isPath(py::handle object) {
  return py::isinstance(object, py::module_::import("os").attr("PathLike"));
}

Input readInputObject(py::handle source, const char* what, const std::string& textName) {
  if (isText(source)) return {cText(source, what), textName};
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
  return {data.cast<std::string>(), std::string(py::str(os.attr("fsdecode")(source)))};
}

Format formatNamed(const std::string& name) {
  Format format;
  if (!parseFormat(name, &format)) {
    throw py::value_error("format must be \"corpus\", \"gold\" or \"tagged\", not \"" + name +
                          "\"");
  }
  return format;
}

Corpus parsed(const Input& input, Format format) {
  ReadOptions reading;
  reading.goldSyllablesOnly = true;
  return parseCorpus(input.text, format, input.name, reading);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void warnAll(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 1) != 0) throw py::error_already_set();
  }
}

}  // namespace syllex_python
