/*
 * Binds learn(), evaluate(), word_outcomes() and the Run class into the Python module. learn reads
 * its arguments and input while holding the GIL, then parses and learns with it released, and
 * keeps the run, its messages and the targets as given in a PyRun. evaluate and word_outcomes
 * share sides(), which reads the segmentation and the gold in an order chosen so that a
 * wordseg-gold side can borrow the other side's syllables. Run's properties convert the stored
 * results to Python objects on each access.
 */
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
  // Filled inside learn() with the GIL released; its learner stays alive for test_items after
  // learning ends.
  Run run;
  std::vector<std::string> targets;  // as given
};

// Every argument is turned into plain C++ first, with the GIL held: the parameters, the targets
// copied into result->targets, the mode, the format (limited to standaloneFormats) and the input
// text. Only then is the GIL released.
std::unique_ptr<PyRun> learn(py::handle corpus, py::handle formatName, py::handle memory,
                             py::handle focus, py::handle targets, py::handle segmentation) {
  auto result = std::make_unique<PyRun>();
  RunOptions options;
  options.parameters = learnerParameters(memory, focus, targets, &result->targets);
  options.mode =
      choiceNamed<SegmentationMode>(textArgument(segmentation, "segmentation"), "segmentation");
  const Format format = formatArgument(formatName, "format", standaloneFormats());
  const Input input = readInputObject(corpus, "corpus", "<text>");
  // Made while the GIL is held; the progress callback forwards each count to it from inside the
  // learning, where the GIL is released.
  ProgressCheck interrupted;
  {
    py::gil_scoped_release released;
    // Parsing also runs after the release, as it reads only the C++ input text; an error thrown
    // here unwinds through the release, which takes the GIL back.
    const Corpus heard = parsed(input, format);
    result->run = learnCorpus(heard, options, input.name, result->messages.stream(),
                              [&](long done, long total) { interrupted(done, total); });
  }
  // The tally is finished only once learning has returned, so every message the learner wrote is
  // in it before warnMessages reads it.
  result->messages.finish();
  warnMessages(result->messages, 0, true);
  return result;
}

// A side of evaluate: a list of utterances (each a str, or a list of words)
// or an input in the side's format. options' syllables, for wordseg-gold.
Corpus side(py::handle object, Format format, const std::string& name, const ReadOptions& options,
            std::string* named) {
  Input input;
  if (isSequence(object)) {
    input.name = name;
    // line counts utterances from 1, so an error names the offending utterance as a line of the
    // side called name.
    int line = 0;
    for (py::handle utterance : object) {
      ++line;
      if (isText(utterance)) {
        input.text += listLine(utterance, name.c_str(), line);
      } else {
        // A list of words is in the gold form, whatever the side's format.
        std::vector<std::string> words;
        for (py::handle word : utterance) words.push_back(cText(word, "a word"));
        input.text += goldLine(words, name, line);
        // One list of words switches the whole side to the gold format, so on a side that mixes
        // the two forms its str utterances are read as gold too, whatever format was asked for.
        format = Format::kGold;
      }
      // Each utterance ends its own line.
      input.text += '\n';
    }
  } else {
    input = readInputObject(object, name.c_str(), name);
  }
  *named = input.name;
  return parsed(input, format, options);
}

// The segmentation and the gold of evaluate() and word_outcomes(), read as
// syllex-eval reads them.
struct Sides {
  Corpus text, gold;
  std::string textName, goldName;
};

Sides sides(py::handle text, py::handle gold, py::handle textFormat, py::handle goldFormat,
            py::handle prepared) {
  // Both sides must be in a format that marks words: gold, tagged or wordseg-gold.
  const std::vector<Format> words = {Format::kGold, Format::kTagged, Format::kWordsegGold};
  const Format tf = formatArgument(textFormat, "text_format", words);
  const Format gf = formatArgument(goldFormat, "gold_format", words);
  const bool textAligned = tf == Format::kWordsegGold, goldAligned = gf == Format::kWordsegGold;
  // prepared is refused unless some side is wordseg-gold, and required when both are, since then
  // neither side marks syllables; with one wordseg-gold side it is optional.
  if (!prepared.is_none() && !textAligned && !goldAligned) {
    throw py::value_error("prepared serves a text or gold in the wordseg-gold format only");
  }
  if (textAligned && goldAligned && prepared.is_none()) {
    throw py::value_error(
        "text and gold in the wordseg-gold format do not mark the syllables of their words: "
        "give prepared=, the prepared text whose syllables they join");
  }
  ReadOptions textReading = pythonReading("text_format");
  ReadOptions goldReading = pythonReading("gold_format");
  Sides out;
  Corpus syllables;
  // syllables outlives both reads below, which keep a pointer to it; with prepared given, both
  // readings share it.
  if (!prepared.is_none()) {
    std::string name;
    syllables = preparedSyllables(prepared, &name);
    for (ReadOptions* reading : {&textReading, &goldReading}) {
      reading->syllables = &syllables;
      reading->syllablesName = name;
    }
  }
  // Without prepared, a wordseg-gold side takes the syllables of the other.
  if (textAligned && prepared.is_none()) {
    // The side that lends its syllables must be read first, since the other's reading points at
    // it: text in wordseg-gold with gold in gold reads gold first, then text against out.gold;
    // otherwise text is read first and a wordseg-gold gold reads against out.text.
    out.gold = side(gold, gf, "gold", goldReading, &out.goldName);
    textReading.syllables = &out.gold;
    textReading.syllablesName = out.goldName;
    out.text = side(text, tf, "text", textReading, &out.textName);
  } else {
    out.text = side(text, tf, "text", textReading, &out.textName);
    if (goldAligned && prepared.is_none()) {
      goldReading.syllables = &out.text;
      goldReading.syllablesName = out.textName;
    }
    out.gold = side(gold, gf, "gold", goldReading, &out.goldName);
  }
  return out;
}

py::dict evaluateSides(py::handle text, py::handle gold, py::handle textFormat,
                       py::handle goldFormat, py::handle prepared) {
  const Sides both = sides(text, gold, textFormat, goldFormat, prepared);
  std::vector<Score> scores;
  {
    py::gil_scoped_release released;
    // Both sides are read with the GIL held, as they may be Python lists; only the scoring, on
    // plain corpora, runs with it released.
    scores = evaluate(both.text, both.gold, both.textName, both.goldName);
  }
  py::dict dict;
  for (const Score& score : scores) {
    // An undefined score becomes None rather than a number, keyed by the name evaluate gives it.
    dict[py::str(score.name)] = score.defined ? py::object(py::float_(score.value)) : py::none();
  }
  return dict;
}

py::object outcomesFrame(py::handle text, py::handle gold, py::handle textFormat,
                         py::handle goldFormat, py::handle prepared) {
  const Sides both = sides(text, gold, textFormat, goldFormat, prepared);
  // The two sides must hold the same utterances before outcomes are counted; the whole function
  // runs with the GIL held.
  checkSameUtterances(both.text, both.gold, both.textName, both.goldName);
  py::list word, correct, over, under, mis;
  for (const WordOutcome& o : wordOutcomes(both.text, both.gold)) {
    word.append(pyText(o.word));
    correct.append(o.correct);
    over.append(o.over);
    under.append(o.under);
    mis.append(o.mis);
  }
  py::dict columns, types;
  columns["word"] = word;
  columns["correct"] = correct;
  columns["over"] = over;
  columns["under"] = under;
  columns["mis"] = mis;
  for (const char* c : {"correct", "over", "under", "mis"}) types[c] = "int64";
  types["word"] = "object";
  return dataFrame(columns, types);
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
            // The summary is written as JSON text and parsed with Python's json module, so the
            // dict has the same keys and values as that text.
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

  // The defaults shown in the docstring come from the same constants as the argument defaults, so
  // the two cannot drift apart.
  const std::string memory = std::to_string(kDefaultMemory);
  const std::string focus = std::to_string(kDefaultFocus);
  m.def("learn", &learn, py::arg("corpus"), py::kw_only(), py::arg("format") = "corpus",
        py::arg("memory") = py::int_(kDefaultMemory), py::arg("focus") = py::int_(kDefaultFocus),
        py::arg("targets") = py::tuple(), py::arg("segmentation") = "online",
        ("learn(corpus, *, format='corpus', memory=" + memory + ", focus=" + focus +
         ", targets=(),\n"
         "      segmentation='online') -> Run\n\n"
         "Learns a corpus in one pass, as syllex-segment does, with the GIL released.\n"
         "corpus: a str (or bytes) of text, a list of its lines, or an os.PathLike\n"
         "path to a file. format: 'corpus' (the learner's format), 'gold', 'tagged'\n"
         "or 'wordseg-prepared'. memory, focus: capacities in bits, ints from 0 to\n"
         "2147483647. targets: words whose codelength is followed, in gold (kI/ti)\n"
         "or input (kI/ti/) form.\n"
         "segmentation: 'online' (the chunks the steps consume) or 'final' (every\n"
         "utterance factorized with the final lexicon).")
            .c_str());

  // One text shared by the docstrings of evaluate and word_outcomes, which read their sides alike
  // through sides().
  const char* sidesDoc =
      "Each side is a list of utterances, each a str of words ('the dog/gy', its\n"
      "line end allowed) or a list of words (['the', 'dog/gy']); or a str of\n"
      "text; or an os.PathLike path to a file. text_format and gold_format: 'gold'\n"
      "(words separated by blanks, syllables by '/'), 'tagged' or 'wordseg-gold'\n"
      "(wordseg's gold text: no mark between syllables), whose syllables are\n"
      "those of prepared (wordseg's prepared text: a str, a list of lines or a\n"
      "path) or else of the other side. An empty utterance is skipped, as a blank\n"
      "line is.";
  m.def("evaluate", &evaluateSides, py::arg("text"), py::arg("gold"), py::kw_only(),
        py::arg("text_format") = "gold", py::arg("gold_format") = "gold",
        py::arg("prepared") = py::none(),
        (std::string("evaluate(text, gold, *, text_format='gold', gold_format='gold',\n"
                     "         prepared=None) -> dict\n\n"
                     "The thirteen scores of syllex-eval, keys as it prints them (token_,\n"
                     "type_, boundary_all_, boundary_noedge_ precision, recall and fscore,\n"
                     "adjusted_rand_index), None when undefined. ") +
         sidesDoc)
            .c_str());
  m.def("word_outcomes", &outcomesFrame, py::arg("text"), py::arg("gold"), py::kw_only(),
        py::arg("text_format") = "gold", py::arg("gold_format") = "gold",
        py::arg("prepared") = py::none(),
        (std::string("word_outcomes(text, gold, *, text_format='gold', gold_format='gold',\n"
                     "              prepared=None) -> pandas.DataFrame\n\n"
                     "How each gold word's tokens fare, as syllex-eval --summary writes it: a\n"
                     "row per gold word in order of first occurrence, columns word correct\n"
                     "over under mis (tokens segmented correctly, over-segmented, under-\n"
                     "segmented, mis-segmented). ") +
         sidesDoc)
            .c_str());
}

}  // namespace syllex_python
