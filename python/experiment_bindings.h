// The experiment battery in the Python module: experiment() and Battery, its
// tables as pandas DataFrames.
#ifndef SYLLEX_PYTHON_EXPERIMENT_BINDINGS_H_
#define SYLLEX_PYTHON_EXPERIMENT_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindExperiment(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_EXPERIMENT_BINDINGS_H_
