#include "learn.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "conversions.h"
#include "progress.h"
#include "records.h"
#include "research/evaluation/scores.h"
#include "research/learner/run.h"
#include "text.h"

namespace syllex_python {

namespace {

// A whole learning run's results.
struct PyRun {
  // The learner writes to messages for as long as it lives: declared first,
  // destroyed last.
  MessageTally messages;
  Run run;
  std::vector<std::string> targets;  // as given
};

std::unique_ptr<PyRun> learn(py::handle corpus, const std::string& formatName, int memory,
                             int focus, py::handle targets, const std::string& segmentation) {
  auto result = std::make_unique<PyRun>();
  RunOptions options;
  options.parameters = learnerParameters(memory, focus, targets, &result->targets);
  options.mode = choiceNamed<SegmentationMode>(segmentation, "segmentation");
  const Format format = formatNamed(formatName);
  const Input input = readInputObject(corpus, "corpus", "<text>");
  ProgressCheck interrupted;
  {
    py::gil_scoped_release released;
    result->run = learnCorpus(parsed(input, format), options, input.name, result->messages.stream(),
                              [&](long done, long total) { interrupted(done, total); });
  }
  result->messages.finish();
  warnMessages(result->messages, 0, true);
  return result;
}

// A side of evaluate: a file, a text in the gold format, or a list.
Corpus goldSide(py::handle side, const std::string& name) {
  if (!isText(side) && !isPath(side)) {
    std::string text;
    int line = 0;
    for (py::handle utterance : side) {
      ++line;
      if (isText(utterance)) {
        const std::string words = cText(utterance, "an utterance");
        checkGoldLine(words, name, line);
        text += words;
      } else {
        std::vector<std::string> words;
        for (py::handle word : utterance) words.push_back(cText(word, "a word"));
        text += goldLine(words, name, line);
      }
      text += '\n';
    }
    return parseCorpus(text, Format::kGold, name);
  }
  const Input input = readInputObject(side, name.c_str(), name);
  return parseCorpus(input.text, Format::kGold, input.name);
}

py::dict evaluateSides(py::handle text, py::handle gold) {
  const Corpus textCorpus = goldSide(text, "text"), goldCorpus = goldSide(gold, "gold");
  std::vector<Score> scores;
  {
    py::gil_scoped_release released;
    scores = evaluate(textCorpus, goldCorpus, "text", "gold");
  }
  py::dict dict;
  for (const Score& score : scores) {
    dict[py::str(score.name)] = score.defined ? py::object(py::float_(score.value)) : py::none();
  }
  return dict;
}

}  // namespace

void bindLearn(py::module_& m) {
  py::class_<PyRun>(m, "Run", "The results of learn(): one whole run over a corpus.")
      .def_property_readonly(
          "segmentation", [](const PyRun& r) { return segmentationList(r.run.segmentation); },
          "The utterances, each a list of words in gold form, as syllex-segment writes them.")
      .def_property_readonly(
          "lexicon", [](const PyRun& r) { return lexiconList(r.run.lexicon); },
          "The final lexicon, a list of LexiconEntry in priority order (codelength\n"
          "increasing, ties to the lower id).")
      .def_property_readonly(
          "curves", [](const PyRun& r) { return curvesDict(r.run.curves, r.targets); },
          "Each target (as given) to its ten block means; None for a block never\n"
          "completed; nan kept as the learner computed it.")
      .def_property_readonly(
          "summary",
          [](const PyRun& r) {
            return py::module_::import("json").attr("loads")(pyText(summaryJson(r.run.summary)));
          },
          "The summary as syllex-segment --summary writes it, as a dict.")
      .def_property_readonly(
          "messages", [](const PyRun& r) { return pyList(messageLines(r.messages)); },
          "The engine's messages during the run, one str a line, as syllex-segment\n"
          "shows them: each distinct message once, then how often those that\n"
          "came again came.")
      .def(
          "test_items",
          [](const PyRun& r, py::handle items) { return testItemsList(*r.run.learner, items); },
          py::arg("items"),
          "Measures test items against the final lexicon. items: strings (tu/pi/ro)\n"
          "or (item, class) pairs. Returns a dict per item: item, class, live (a live\n"
          "chunk spells it), codelength (10 without one), bits and pieces (the item\n"
          "factorized with the final lexicon; None when a syllable was never heard).")
      .def(
          "lexicon_frame", [](const PyRun& r) { return lexiconFrame(r.run.lexicon); },
          "The lexicon as a pandas DataFrame: rank word codelength frequency syllables id.")
      .def(
          "curves_frame", [](const PyRun& r) { return curvesFrame(r.run.curves); },
          "The curves as a pandas DataFrame, a row per completed block: target (gold\n"
          "form) block value.")
      .def(
          "lexicon_tsv", [](const PyRun& r) { return pyText(lexiconTsv(r.run.lexicon)); },
          "The lexicon as syllex-segment --lexicon writes it.")
      .def(
          "curves_tsv", [](const PyRun& r) { return pyText(curvesTsv(r.run.curves)); },
          "The curves as syllex-segment --curves writes them.")
      .def(
          "segmentation_text",
          [](const PyRun& r) { return pyText(toGoldText(r.run.segmentation)); },
          "The segmentation in the gold format, as syllex-segment writes it.")
      .def("__repr__", [](const PyRun& r) {
        return py::str("<syllex.Run: {} utterances, {} steps, lexicon of {}>")
            .format(r.run.summary.utterances, r.run.summary.steps, r.run.lexicon.size());
      });

  const std::string memory = std::to_string(kDefaultMemory);
  const std::string focus = std::to_string(kDefaultFocus);
  m.def("learn", &learn, py::arg("corpus"), py::kw_only(), py::arg("format") = "corpus",
        py::arg("memory") = kDefaultMemory, py::arg("focus") = kDefaultFocus,
        py::arg("targets") = py::tuple(), py::arg("segmentation") = "online",
        ("learn(corpus, *, format='corpus', memory=" + memory + ", focus=" + focus +
         ", targets=(),\n"
         "      segmentation='online') -> Run\n\n"
         "Learns a corpus in one pass, as syllex-segment does, with the GIL released.\n"
         "corpus: a str (or bytes) of text, or an os.PathLike path to a file.\n"
         "format: 'corpus' (the learner's format), 'gold' or 'tagged'.\n"
         "memory, focus: capacities in bits. targets: words whose codelength is\n"
         "followed, in gold (kI/ti) or input (kI/ti/) form.\n"
         "segmentation: 'online' (the chunks the steps consume) or 'final' (every\n"
         "utterance factorized with the final lexicon).")
            .c_str());

  m.def("evaluate", &evaluateSides, py::arg("text"), py::arg("gold"),
        "evaluate(text, gold) -> dict\n\n"
        "The twelve segmentation scores of syllex-eval, keys as it prints them,\n"
        "None when undefined. Each side is a list of utterances, each a str of\n"
        "words ('the dog/gy') or a list of words (['the', 'dog/gy']); or a str of\n"
        "text in the gold format; or an os.PathLike path to such a file. An empty\n"
        "utterance is skipped, as a blank line is.");
}

}  // namespace syllex_python
