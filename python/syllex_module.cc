// The compiled module syllex._syllex: data conversion around the research library, in
// rooms: text.h (text and inputs), records.h (what the learner gives back),
// learn.h (learn, evaluate, Run), stepping.h (Learner), parameters.h (the
// parameter file), reference_bindings.h (reference segmenters,
// syllabification, statistics), parser_bindings.h (PARSER),
// experiment_bindings.h (the experiment battery). The package syllex
// (python/syllex/) re-exports it.
//
// Learning runs with the GIL released, touching no Python object, so that
// threads learn in parallel.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "convert.h"
#include "experiment_bindings.h"
#include "learn.h"
#include "parameters.h"
#include "parser_bindings.h"
#include "records.h"
#include "reference_bindings.h"
#include "research/core/errors.h"
#include "research/core/suggestions.h"
#include "research/formats/corpus.h"
#include "stepping.h"

namespace py = pybind11;

PYBIND11_MODULE(_syllex, m) {
  // The package syllex re-exports what is bound here: its classes and
  // functions say syllex, not syllex._syllex, in __module__ and signatures.
  const py::object importedAs = m.attr("__name__");
  m.attr("__name__") = "syllex";
  m.doc() =
      "syllex: a learner that discovers words in a stream of syllables.\n\n"
      "learn() runs the learner over a whole corpus and returns a Run;\n"
      "Learner steps through one run, yielding a Step per learning step;\n"
      "evaluate() scores a segmentation against a gold one, word_outcomes() says\n"
      "how each gold word fares; convert() converts between formats;\n"
      "experiment() runs the battery of classic experiments on simulated learners.\n\n"
      "Words are in gold form: syllables joined by '/' (kI/ti). A corpus is a str\n"
      "of text, a list of its lines or an os.PathLike path; a plain str is text\n"
      "(one that looks like a path is refused). Every function that reads a\n"
      "corpus takes format=, 'corpus' by default; a segmentation (evaluate) is\n"
      "'gold' by default; convert() names both ends. Malformed input raises\n"
      "ValueError naming the file and line; a file that cannot be read raises\n"
      "OSError; an argument of the wrong type TypeError naming it. The engine's\n"
      "messages never reach standard output: they are kept in .messages and\n"
      "issued as RuntimeWarning. Learning releases the GIL,\n"
      "so runs on several threads proceed in parallel.";
  m.attr("__version__") = SYLLEX_VERSION;

  py::register_exception_translator([](std::exception_ptr error) {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const InputError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const OutputError& e) {
      PyErr_SetString(PyExc_OSError, e.what());
    } catch (const UsageError& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    }
  });

  syllex_python::bindRecords(m);
  syllex_python::bindLearn(m);
  syllex_python::bindLearner(m);
  syllex_python::bindParameters(m);
  syllex_python::bindReferences(m);
  syllex_python::bindParser(m);
  syllex_python::bindExperiment(m);
  syllex_python::bindConvert(m);
  // The library's "did you mean" rule, for the package's argument errors.
  m.def("_closest_name", &closestName, py::arg("given"), py::arg("names"));
  m.attr("__name__") = importedAs;
}
