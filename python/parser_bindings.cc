/*
 * Puts the PARSER model into the Python module. parser() first checks its keywords, then builds
 * the parameters and a percept-size source. It reads the corpus, holding the GIL throughout, and
 * only then runs the model with the GIL released. The result is a PyParserRun that pairs the run
 * with the corpus counts. ParserRun's properties and methods format that stored run on each
 * access: as Python lists, a pandas frame, a dict parsed from the summary JSON, or the same text
 * the command-line tool writes. Percept sizes are either drawn from a seed or replayed from given
 * sizes, never both.
 */
#include "parser_bindings.h"

#include <Python.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "progress.h"
#include "records.h"
#include "research/formats/segmentation.h"
#include "research/references/parser.h"
#include "text.h"

namespace syllex_python {

namespace {

// Keeps the input counts beside the run because the summary needs both, and the corpus itself is
// moved into runParser.
struct PyParserRun {
  ParserRun run;
  SummaryInput input;
};

// The sizes to replay, as a file's text: a str or an os.PathLike as any
// input, or a sequence of ints, one a line, so that the library reads and
// checks them as it reads a file.
PerceptSizes replayedSizes(py::handle sizes) {
  // A str or path goes through the ordinary input reader, so errors carry the file's name.
  if (isText(sizes) || isPath(sizes)) {
    const Input input = readInputObject(sizes, "percept_sizes", "percept_sizes");
    return PerceptSizes::replayed(parsePerceptSizes(input.text, input.name), input.name);
  }
  // A sequence is rendered into the same text, one int per line, so parsePerceptSizes applies one
  // set of checks to every form. For example, [2, 1, 3] becomes the text 2\n1\n3\n.
  std::string text;
  for (py::handle size : sizes) {
    // bool is a subclass of int in Python, so True would pass PyLong_Check. It is refused on its
    // own.
    if (!PyLong_Check(size.ptr()) || PyBool_Check(size.ptr())) {
      throw py::type_error("percept_sizes must hold ints, not " +
                           std::string(py::str(py::type::of(size).attr("__name__"))));
    }
    text += std::string(py::str(size)) + '\n';
  }
  return PerceptSizes::replayed(parsePerceptSizes(text, "percept_sizes"), "percept_sizes");
}

// An int keyword in [minimum, maximum]: TypeError for what is not an int,
// ValueError naming it for an int out of range.
unsigned long long integerIn(py::handle value, const char* name, unsigned long long minimum,
                             unsigned long long maximum) {
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int, not " +
                         std::string(py::str(py::type::of(value).attr("__name__"))));
  }
  // The bounds are compared as Python ints, so a negative value or one like 2**70 is reported as
  // out of range instead of failing in the cast. The cast runs only once the value is known to
  // fit.
  const py::int_ number = py::reinterpret_borrow<py::int_>(value);
  if (number < py::int_(minimum) || number > py::int_(maximum)) {
    throw py::value_error(std::string(name) + " must be from " + std::to_string(minimum) + " to " +
                          std::to_string(maximum) + ", not " + std::string(py::str(value)));
  }
  return number.cast<unsigned long long>();
}

// Every check and the corpus read run while the GIL is held, so a bad argument fails before any
// work starts. Only runParser runs without the GIL.
std::unique_ptr<PyParserRun> parser(py::handle corpus, const std::string& format,
                                    py::object smallestPercept, py::object largestPercept,
                                    py::object seed, py::object perceptSizes, double threshold,
                                    double newUnitWeight, double gain, double forgetting,
                                    double interference, const std::string& segmentation) {
  ParserParameters parameters;
  // With replayed sizes, a seed or percept range would have no effect, so giving one is a
  // ValueError instead of being ignored.
  if (!perceptSizes.is_none()) {
    const std::pair<const py::object*, const char*> drawn[] = {
        {&seed, "seed"},
        {&smallestPercept, "smallest_percept"},
        {&largestPercept, "largest_percept"}};
    for (const auto& option : drawn) {
      if (!option.first->is_none()) {
        throw py::value_error(std::string(option.second) +
                              " serves drawn percept sizes only; percept_sizes replays them");
      }
    }
  }
  // An unset bound keeps ParserParameters' own default.
  if (!smallestPercept.is_none()) {
    parameters.smallestPercept =
        static_cast<int>(integerIn(smallestPercept, "smallest_percept", 1, INT_MAX));
  }
  if (!largestPercept.is_none()) {
    parameters.largestPercept =
        static_cast<int>(integerIn(largestPercept, "largest_percept", 1, INT_MAX));
  }
  // seed defaults to 1. With replayed sizes seedValue is never used, because the drawn branch
  // below is not taken.
  const uint64_t seedValue = seed.is_none() ? 1 : integerIn(seed, "seed", 0, UINT64_MAX);
  parameters.threshold = threshold;
  parameters.newUnitWeight = newUnitWeight;
  parameters.gain = gain;
  parameters.forgetting = forgetting;
  parameters.interference = interference;
  // The parameters are checked before the segmentation name and before the corpus is read, so a
  // bad rate fails without touching the input.
  checkParserParameters(parameters);
  const SegmentationMode mode = choiceNamed<SegmentationMode>(segmentation, "segmentation");
  const PerceptSizes sizes =
      perceptSizes.is_none() ? PerceptSizes::drawn(seedValue) : replayedSizes(perceptSizes);
  const Input input = readInputObject(corpus, "corpus", "<text>");
  Corpus text = parsed(input, formatNamed(format));
  // The counts must be taken here: text is moved into runParser below and can no longer be read.
  const SummaryInput counts = summaryInput(input.name, text);
  // Built while the GIL is still held, because its constructor imports Python modules.
  ProgressCheck interrupted;
  // Declared after interrupted, so it is destroyed first. The GIL is therefore back before
  // ProgressCheck's destructor reacquires it.
  py::gil_scoped_release released;
  // The per-cycle counts are dropped. The no-argument check reports 0 of 1, is throttled to ten
  // looks a second, and lets a Ctrl-C in the main thread end runParser as a C++ exception.
  return std::make_unique<PyParserRun>(
      PyParserRun{runParser(std::move(text), parameters, sizes, mode,
                            [&interrupted](size_t, size_t) { interrupted(); }),
                  counts});
}

// Rows follow the order in which shaper() yields the units. Each unit's name is built from its
// syllable indices through the segmentation's inventory. The explicit dtypes keep the column types
// even when the shaper is empty.
py::object shaperFrame(const PyParserRun& r) {
  const std::vector<std::string>& inventory = r.run.segmentation.inventory;
  py::list unit, weight, syllables;
  for (const ParserUnit& u : r.run.parser.shaper()) {
    unit.append(pyText(parserUnitName(u.syllables, inventory)));
    weight.append(u.weight);
    syllables.append(u.syllables.size());
  }
  py::dict columns, types;
  columns["unit"] = unit;
  columns["weight"] = weight;
  columns["syllables"] = syllables;
  types["weight"] = "float64";
  types["syllables"] = "int64";
  return dataFrame(columns, types);
}

// Items go through the same testItemsFrom parsing as the learner's test items, so both accept
// strings or (item, class) pairs. The scores come from parserItemScores against the final shaper.
py::list itemScores(const PyParserRun& r, py::handle items) {
  py::list list;
  for (const ParserItemScore& s :
       parserItemScores(r.run.parser, r.run.segmentation.inventory, testItemsFrom(items))) {
    py::dict row;
    row["item"] = pyText(s.item.item);
    row["class"] = pyText(s.item.label);
    row["weight"] = s.weight;
    row["score"] = s.score;
    list.append(row);
  }
  return list;
}

}  // namespace

void bindParser(py::module_& m) {
  py::class_<PyParserRun>(m, "ParserRun", "The results of parser(): PARSER after a corpus.")
      .def_property_readonly(
          "segmentation", [](const PyParserRun& r) { return segmentationList(r.run.segmentation); },
          "The utterances, each a list of words in gold form, as syllex-parser writes\n"
          "them: percepts (segmentation='online') or units of the final shaper\n"
          "('final').")
      .def_property_readonly("shaper", &shaperFrame,
                             "The final shaper as a pandas DataFrame, heaviest first, the\n"
                             "columns of syllex-parser --shaper: unit (pa/bi/ku/), weight,\n"
                             "syllables.")
      .def_property_readonly(
          "summary",
          [](const PyParserRun& r) {
            // The library builds the summary as JSON text and Python's json module parses it, so
            // the dict has the same keys and values as the command's output.
            return py::module_::import("json").attr("loads")(
                pyText(parserSummaryJson(r.run, r.input)));
          },
          "The summary as syllex-parser --summary writes it, as a dict.")
      .def("test_items", &itemScores, py::arg("items"),
           "Scores test items against the final shaper, as syllex-parser --test-output\n"
           "does. items: strings (tu/pi/ro) or (item, class) pairs. Returns a dict per\n"
           "item: item, class, weight (its weight in the shaper) and score (that weight\n"
           "over the sum of all weights); both 0 for an item not in the shaper.")
      .def(
          "segmentation_text",
          [](const PyParserRun& r) { return pyText(toGoldText(r.run.segmentation)); },
          "The segmentation in the gold format, as syllex-parser writes it.")
      .def(
          "shaper_tsv",
          [](const PyParserRun& r) {
            return pyText(parserShaperTsv(r.run.parser, r.run.segmentation.inventory));
          },
          "The shaper as syllex-parser --shaper writes it.")
      .def("__repr__", [](const PyParserRun& r) {
        // The utterance count is the number of utterance ends recorded in the segmentation.
        return py::str("<syllex.ParserRun: {} utterances, {} cycles, shaper of {}>")
            .format(r.run.segmentation.utteranceEnds.size(), r.run.parser.cycles(),
                    r.run.parser.shaperSize());
      });

  // A default-built ParserParameters supplies the keyword defaults, so the signature follows the
  // library. The docstring writes those values out by hand, so the two must change together.
  const ParserParameters d;
  m.def("parser", &parser, py::arg("corpus"), py::kw_only(), py::arg("format") = "corpus",
        py::arg("smallest_percept") = py::none(), py::arg("largest_percept") = py::none(),
        py::arg("seed") = py::none(), py::arg("percept_sizes") = py::none(),
        py::arg("threshold") = d.threshold, py::arg("new_unit_weight") = d.newUnitWeight,
        py::arg("gain") = d.gain, py::arg("forgetting") = d.forgetting,
        py::arg("interference") = d.interference, py::arg("segmentation") = "online",
        "parser(corpus, *, format='corpus', smallest_percept=None, largest_percept=None,\n"
        "       seed=None, percept_sizes=None, threshold=1.0, new_unit_weight=1.0,\n"
        "       gain=0.5, forgetting=0.05, interference=0.005,\n"
        "       segmentation='online') -> ParserRun\n\n"
        "Runs PARSER (Perruchet & Vinter, 1998) over a corpus, as syllex-parser does,\n"
        "with the GIL released; Ctrl-C stops it. corpus: a str of text or an\n"
        "os.PathLike, in format. Percept sizes are drawn uniformly from\n"
        "smallest_percept to largest_percept (default 1 to 3) with seed (default 1),\n"
        "or replayed from percept_sizes: a file (os.PathLike), its text (str) or a\n"
        "sequence of ints, one a cycle; running out of them is a ValueError, and seed\n"
        "or a percept range beside them too. The rates are Perruchet & Vinter's by\n"
        "default. segmentation: 'online' (each percept a word) or 'final' (each\n"
        "utterance perceived with the final shaper, each unit a word).");
}

}  // namespace syllex_python
