// The Python functions read_parameters() and parameter_file(): the
// learner's parameter file, read and written by the engine's one reader and
// writer.
#ifndef SYLLEX_PYTHON_PARAMETERS_H_
#define SYLLEX_PYTHON_PARAMETERS_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindParameters(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_PARAMETERS_H_
