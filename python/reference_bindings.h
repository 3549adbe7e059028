// The reference segmenters, syllabification and statistics in the Python
// module: baseline(), tp(), tp_items(), syllabify(), stats().
#ifndef SYLLEX_PYTHON_REFERENCE_BINDINGS_H_
#define SYLLEX_PYTHON_REFERENCE_BINDINGS_H_

#include <pybind11/pybind11.h>

namespace syllex_python {

void bindReferences(pybind11::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_REFERENCE_BINDINGS_H_
