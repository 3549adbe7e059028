// The Python functions learn() and evaluate(), and the class Run.
#ifndef SYLLEX_PYTHON_LEARN_H_
#define SYLLEX_PYTHON_LEARN_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindLearn(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_LEARN_H_
