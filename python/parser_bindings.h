// PARSER in the Python module: parser() and the ParserRun it returns.
#ifndef SYLLEX_PYTHON_PARSER_BINDINGS_H_
#define SYLLEX_PYTHON_PARSER_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindParser(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_PARSER_BINDINGS_H_
