// The Python function convert(): syllex-prep's conversions between formats.
#ifndef SYLLEX_PYTHON_CONVERT_H_
#define SYLLEX_PYTHON_CONVERT_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindConvert(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_CONVERT_H_
