// The Python class Learner: one learning run, step by step.
#ifndef SYLLEX_PYTHON_STEPPING_H_
#define SYLLEX_PYTHON_STEPPING_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindLearner(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_STEPPING_H_
