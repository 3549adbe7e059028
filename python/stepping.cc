#include "stepping.h"

#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "conversions.h"
#include "model/learner.h"
#include "progress.h"
#include "records.h"
#include "research/learner/run.h"
#include "text.h"

namespace syllex_python {

namespace {

class PyLearner {
 public:
  PyLearner(py::handle memory, py::handle focus, py::handle targets) {
    parameters_ = learnerParameters(memory, focus, targets, &targets_);
    learner_.reset(new Learner(parameters_, messages_.stream()));
  }

  void feed(py::handle corpus, py::handle formatName) {
    const Format format = formatArgument(formatName, "format", standaloneFormats());
    const Input input = readInputObject(corpus, "corpus", "<text>");
    Guard guard(this);
    if (started_) throw std::runtime_error("feed after the first step: the input is already heard");
    parsed(input, format, piece());  // refuses bad input now, with its line
    pieces_.push_back({input, format});
  }

  py::object next() {
    Guard guard(this);
    start();
    StepRecord record;
    bool stepped;
    double memoryBits;
    {
      py::gil_scoped_release released;
      stepped = learner_->step(&record);
      memoryBits = learner_->memoryBits();
    }
    warnNew(!stepped);
    if (!stepped) throw py::stop_iteration();
    return py::cast(stepView(*learner_, record, memoryBits));
  }

  // Runs to the end; Ctrl-C stops it between two steps, and the learner
  // can go on from there.
  void run() {
    Guard guard(this);
    start();
    ProgressCheck interrupted;
    {
      py::gil_scoped_release released;
      for (long steps = 1; learner_->step(nullptr); ++steps) {
        if ((steps & 1023) == 0) interrupted();
      }
    }
    warnNew(true);
  }

  py::list lexicon() {
    Guard guard(this);
    return lexiconList(learner_->lexicon());
  }
  py::dict curves() {
    Guard guard(this);
    return curvesDict(learner_->curves(), targets_);
  }
  py::object lexiconFrameOf() {
    Guard guard(this);
    return lexiconFrame(learner_->lexicon());
  }
  py::object curvesFrameOf() {
    Guard guard(this);
    return curvesFrame(learner_->curves());
  }
  py::list testItems(py::handle items) {
    Guard guard(this);
    return testItemsList(*learner_, items);
  }
  py::list messages() {
    Guard guard(this);
    return pyList(messageLines(messages_));
  }
  int steps() {
    Guard guard(this);
    return learner_->steps();
  }

 private:
  // A learner is stepped by one thread at a time; another thread's call while
  // one steps with the GIL released is refused rather than raced.
  class Guard {
   public:
    explicit Guard(PyLearner* owner) : lock_(owner->busy_, std::try_to_lock) {
      if (!lock_.owns_lock()) throw std::runtime_error("this Learner is in use by another thread");
    }

   private:
    std::unique_lock<std::mutex> lock_;
  };

  struct Piece {
    Input input;
    Format format;
  };

  // How a piece is read: it may hold no syllable of its own (the end of a
  // syllable the next piece closes); the whole input must hold one.
  static ReadOptions piece() {
    ReadOptions options = pythonReading();
    options.requireSyllables = false;
    return options;
  }

  // The fed pieces as the learner hears them, one after the other: pieces in
  // the learner's format join as its lines do (a piece may end inside a
  // syllable or an utterance), the other formats come as whole utterances.
  Corpus heard() const {
    Corpus corpus;
    for (size_t i = 0; i < pieces_.size();) {
      Input joined{"", pieces_.size() == 1 ? pieces_[0].input.name : "<fed input>"};
      const Format format = pieces_[i].format;
      do {
        joined.text += pieces_[i++].input.text;
      } while (format == Format::kCorpus && i < pieces_.size() &&
               pieces_[i].format == Format::kCorpus);
      appendHeard(&corpus, parsed(joined, format, piece()));
    }
    return corpus;
  }

  // Hears the fed input at the first step.
  void start() {
    if (started_) return;
    {
      py::gil_scoped_release released;
      const Corpus corpus = heard();
      const std::string name = pieces_.size() == 1 ? pieces_[0].input.name : "<fed input>";
      if (corpus.syllables.empty()) {
        throw InputError(name, 0, "holds no syllable: it is empty or blank, or nothing was fed");
      }
      checkLearnable(corpus, name);
      learner_->loadSyllables(corpus.inventory, corpus.syllables, corpus.utteranceEnds,
                              corpus.lastUtteranceOpen);
    }
    started_ = true;
    pieces_.clear();
  }

  // Warns of each message as it first comes; once the run has ended, of how
  // often those that came again came.
  void warnNew(bool ended) {
    const size_t known = messages_.counts().size();
    warnMessages(messages_, warned_, false);
    warned_ = known;
    if (!ended) return;
    messages_.finish();
    warnMessages(messages_, warned_, false);
    warned_ = messages_.counts().size();
    for (const std::string& line : messages_.repeats()) {
      warnOnce(line);
    }
  }

  MessageTally messages_;  // before learner_, which writes to it
  LearnerParameters parameters_;
  std::vector<std::string> targets_;
  std::unique_ptr<Learner> learner_;
  std::vector<Piece> pieces_;
  bool started_ = false;
  size_t warned_ = 0;
  std::mutex busy_;
};

}  // namespace

void bindLearner(py::module_& m) {
  py::class_<PyLearner>(m, "Learner",
                        ("Learner(memory=" + std::to_string(kDefaultMemory) +
                         ", focus=" + std::to_string(kDefaultFocus) +
                         ", targets=())\n\n"
                         "One learning run, step by step. feed() the input (several times if\n"
                         "need be, before the first step); iterate to get a Step per learning\n"
                         "step, or run() to the end. A Learner is used by one thread at a\n"
                         "time; a call from another while it steps raises RuntimeError.")
                            .c_str())
      .def(py::init<py::handle, py::handle, py::handle>(),
           py::arg("memory") = py::int_(kDefaultMemory), py::arg("focus") = py::int_(kDefaultFocus),
           py::arg("targets") = py::tuple())
      .def("feed", &PyLearner::feed, py::arg("corpus"), py::arg("format") = "corpus",
           "Adds input: a str of text, a list of lines or an os.PathLike path, in the\n"
           "format given ('corpus', 'gold', 'tagged' or 'wordseg-prepared').\n"
           "Pieces in the learner's format are joined as its lines are (a piece may\n"
           "end inside an utterance); gold and tagged pieces add whole utterances.\n"
           "Raises RuntimeError once stepping has begun.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", &PyLearner::next, "The next Step; StopIteration at the end of the input.")
      .def("run", &PyLearner::run, "Runs the remaining steps, with the GIL released.")
      .def_property_readonly("lexicon", &PyLearner::lexicon,
                             "The lexicon now, a list of LexiconEntry in priority order.")
      .def_property_readonly("curves", &PyLearner::curves,
                             "Each target (as given) to its ten block means, None for a block "
                             "not completed.")
      .def_property_readonly("steps", &PyLearner::steps, "The steps taken so far.")
      .def_property_readonly("messages", &PyLearner::messages,
                             "The engine's messages so far, one str a line.")
      .def("lexicon_frame", &PyLearner::lexiconFrameOf, "The lexicon now as a pandas DataFrame.")
      .def("curves_frame", &PyLearner::curvesFrameOf, "The curves now as a pandas DataFrame.")
      .def("test_items", &PyLearner::testItems, py::arg("items"),
           "Measures test items against the lexicon now, as Run.test_items does.");
}

}  // namespace syllex_python
