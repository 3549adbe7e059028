// What the learner gives back, as Python sees it: lexicon entries, steps,
// curves, test-item measures, and pandas frames of them.
#ifndef SYLLEX_PYTHON_RECORDS_H_
#define SYLLEX_PYTHON_RECORDS_H_

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "model/learner.h"
#include "research/formats/corpus.h"
#include "research/learner/item_measures.h"

namespace syllex_python {

namespace py = pybind11;

// One chunk of the lexicon, words in word form (kI/ti).
struct LexiconRecord {
  std::string word;
  double codelength;
  int frequency, syllables, id;

  bool operator==(const LexiconRecord& o) const;
};

// One learning step, its chunks as words.
struct StepView {
  int number;
  std::vector<std::string> focus;
  std::string consumed;
  double gain;
  bool hasGain;
  std::string created;
  bool revived, utteranceEnd;
  double memoryBits;

  bool operator==(const StepView& o) const;
};
StepView stepView(const Learner& learner, const StepRecord& record, double memoryBits);

// Targets for the learner (as names), and as the caller wrote them.
void readTargets(py::handle targets, LearnerParameters* parameters,
                 std::vector<std::string>* given);
// A learner's parameters: capacities whole numbers from 0 to 2^31 - 1
// (TypeError or ValueError naming the argument), targets checked as the
// commands check them.
LearnerParameters learnerParameters(py::handle memory, py::handle focus, py::handle targets,
                                    std::vector<std::string>* given);

py::list lexiconList(const std::vector<LexiconEntry>& lexicon);
// Each target as given to its ten blocks, None for a block not completed.
py::dict curvesDict(const std::vector<TargetCurve>& curves, const std::vector<std::string>& given);
// A pandas frame of the columns, with the types given, so that an empty one
// still has them.
py::object dataFrame(py::dict columns, py::dict types);
py::object lexiconFrame(const std::vector<LexiconEntry>& lexicon);
py::object curvesFrame(const std::vector<TargetCurve>& curves);
// Test items from a sequence of strings (tu/pi/ro) or (item, class) pairs;
// ValueError naming the item's place for a malformed one.
std::vector<TestItem> testItemsFrom(py::handle items);
// The utterances, each a list of words in gold form, as syllex-segment writes
// them (an utterance is one word when the corpus marks none).
py::list segmentationList(const Corpus& corpus);
// Measures test items (strings or (item, class) pairs) against the lexicon
// now: a dict per item.
py::list testItemsList(const Learner& learner, py::handle items);

// The classes LexiconEntry and Step.
void bindRecords(py::module_& m);

}  // namespace syllex_python

#endif  // SYLLEX_PYTHON_RECORDS_H_
