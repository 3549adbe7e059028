/*
 * Exposes the reference segmenters, maximal-onset syllabification and corpus statistics to Python,
 * plus two name lists the package uses for its argument errors. Each function checks its Python
 * arguments, reads its input through the text.h helpers (readInputObject, then parsed), and runs
 * the library with the GIL released. It then converts the result back to Python objects. baseline
 * and tp read the corpus through segmentable; tp and tp_items build a TransitionalModel, and tp
 * gets it from trained, which falls back to the corpus itself when no train is given.
 */
#include "reference_bindings.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "progress.h"
#include "records.h"
#include "research/evaluation/scores.h"
#include "research/evaluation/stats.h"
#include "research/formats/corpus.h"
#include "research/formats/segmentation.h"
#include "research/formats/syllabify.h"
#include "research/references/baseline.h"
#include "research/references/transitional.h"
#include "text.h"

namespace syllex_python {

namespace {

// A corpus to segment, read as the commands read theirs: one without a
// syllable is refused.
Corpus segmentable(py::handle corpus, const std::string& format, std::string* name = nullptr) {
  // The format must be one of standaloneFormats() and is checked before the input is read, so a
  // bad format name fails without touching the corpus.
  const Format f = choiceNamed<Format>(format, "format", standaloneFormats());
  // The name is "<text>" for a str or a list of lines, and the decoded file path for an
  // os.PathLike.
  const Input input = readInputObject(corpus, "corpus", "<text>");
  // baseline asks for the name so that a wordseg-gold gold can report which text supplied its
  // syllables.
  if (name != nullptr) *name = input.name;
  return parsed(input, f);
}

// A list file's text: a str or an os.PathLike as any input, or a sequence of
// lines (each a str, or a sequence of phones).
std::string listText(py::handle list, const char* what) {
  // Goes through readInputObject, so a str that looks like a path is refused here as it is for a
  // corpus.
  if (isText(list) || isPath(list)) {
    return readInputObject(list, what, "<text>").text;
  }
  // isSequence excludes dicts as well as text and paths, so a dict of vowels is refused here
  // rather than read by its keys.
  if (!isSequence(list)) {
    throw py::type_error(std::string(what) +
                         " must be a str of text, a list or an os.PathLike "
                         "path, not " +
                         typeName(list));
  }
  std::string text;
  for (py::handle line : list) {
    if (isText(line)) {
      // Unlike readInputObject's lines, a str line is taken as it stands: no line feed is stripped
      // or checked.
      text += cText(line, what);
    } else {
      // Each phone is followed by a blank, so ['s', 't', 'r'] becomes "s t r " before the line
      // feed.
      for (py::handle phone : line) text += cText(phone, what) + std::string(" ");
    }
    text += '\n';
  }
  return text;
}

py::list baseline(py::handle corpus, py::handle kindName, py::object probability,
                  py::handle seedObject, py::object gold, py::handle formatName,
                  py::handle goldFormatName) {
  // kind, seed and the gold format are all checked before any input is read; the format name
  // itself is checked later, in segmentable.
  const BaselineKind kind = choiceNamed<BaselineKind>(textArgument(kindName, "kind"), "kind");
  const uint64_t seed = unsignedArgument(seedObject, "seed");
  const std::string format = textArgument(formatName, "format");
  const Format goldFormat = formatArgument(goldFormatName, "gold_format",
                                           {Format::kGold, Format::kTagged, Format::kWordsegGold});
  // Stays 0.5 unless kind "random" is given a probability or kind "oracle" derives one.
  double p = 0.5;
  if (!probability.is_none()) {
    if (kind != BaselineKind::kRandom) {
      throw py::value_error(kind == BaselineKind::kOracle
                                ? "kind \"oracle\" takes its probability from the gold"
                                : "probability serves kind \"random\" only");
    }
    if (!py::isinstance<py::float_>(probability) && !py::isinstance<py::int_>(probability)) {
      throw py::type_error("probability must be a float, not " + typeName(probability));
    }
    p = probability.cast<double>();
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!(p >= 0.0 && p <= 1.0)) throw py::value_error("probability must be between 0 and 1");
  }
  if (!gold.is_none() && kind != BaselineKind::kOracle) {
    throw py::value_error("gold serves kind \"oracle\" only");
  }
  std::string name;
  Corpus text = segmentable(corpus, format, &name);
  // The oracle's probability is the gold's rate of boundaries inside utterances, or else the
  // corpus's own when its format marks words.
  if (kind == BaselineKind::kOracle) {
    if (!gold.is_none()) {
      const Input input = readInputObject(gold, "gold", "<gold>");
      ReadOptions reading = pythonReading("gold_format");
      // The pointer must stay valid while the gold is parsed; text is moved into the segmenter
      // only afterwards.
      reading.syllables = &text;  // wordseg-gold: the corpus's syllables
      reading.syllablesName = name;
      p = boundaryRate(parsed(input, goldFormat, reading));
    } else if (!marksWords(formatNamed(format))) {
      throw py::value_error("kind \"oracle\" needs a gold (the " + format +
                            " format marks no words)");
    } else {
      p = boundaryRate(text);  // the corpus's own words
    }
  } else if (!py::reinterpret_borrow<py::object>(goldFormatName).equal(py::str("gold"))) {
    throw py::value_error("gold_format serves kind \"oracle\" only");
  }
  Corpus segmentation;
  {
    // From here to the closing brace no Python object is touched; text is moved in because the
    // segmentation replaces it.
    py::gil_scoped_release released;
    segmentation = baselineSegmentation(std::move(text), kind, p, seed);
  }
  // Converted only after the GIL is reacquired at the end of the block above.
  return segmentationList(segmentation);
}

// Shared by tp and tp_items, so both accept the same measure names and fail the same way.
TpMeasure measureNamed(const std::string& name) { return choiceNamed<TpMeasure>(name, "measure"); }

// The training text: train when given (in trainFormat, or format), else the
// corpus itself.
TransitionalModel trained(const Corpus& corpus, py::object train, const std::string& format,
                          py::object trainFormat) {
  // Without train the model counts the corpus it will segment; train_format on its own is refused
  // rather than ignored.
  if (train.is_none()) {
    if (!trainFormat.is_none()) throw py::value_error("train_format serves train only");
    return TransitionalModel(corpus, "<text>");
  }
  const Input input = readInputObject(train, "train", "<train>");
  // train_format falls back to format, so one format name serves both texts unless they differ.
  const Format f = formatNamed(trainFormat.is_none() ? format : trainFormat.cast<std::string>());
  const Corpus training = parsed(input, f, pythonReading("train_format"));
  // The GIL is held while train is read and parsed, and released only for counting; the release
  // ends when the function returns.
  py::gil_scoped_release released;
  return TransitionalModel(training, input.name);
}

py::list tp(py::handle corpus, const std::string& measureName, const std::string& thresholdName,
            py::object train, const std::string& format, py::object trainFormat) {
  const TpMeasure measure = measureNamed(measureName);
  const TpThreshold threshold = choiceNamed<TpThreshold>(thresholdName, "threshold");
  Corpus text = segmentable(corpus, format);
  // The model reads text by const reference here, before text is moved into segment below;
  // swapping the two steps would build it from a moved-from corpus.
  const TransitionalModel model = trained(text, train, format, trainFormat);
  Corpus segmentation;
  {
    py::gil_scoped_release released;
    segmentation = model.segment(std::move(text), measure, threshold);
  }
  return segmentationList(segmentation);
}

py::list tpItems(py::handle items, py::handle train, const std::string& measureName,
                 const std::string& scoreName, py::object smoothing, const std::string& format) {
  TpScoring scoring;
  scoring.measure = measureNamed(measureName);
  scoring.score = choiceNamed<TpScore>(scoreName, "score");
  if (!smoothing.is_none()) {
    // bool is refused before the cast because it is an int subclass and would otherwise be taken
    // as a lambda of 0 or 1.
    if (py::isinstance<py::bool_>(smoothing)) throw py::type_error("smoothing must be a number");
    scoring.smoothed = true;
    scoring.smoothing = smoothing.cast<double>();
  }
  // The measure, score and smoothing combination is checked before the items or train are read.
  checkTpScoring(scoring);
  const std::vector<TestItem> parsedItems = testItemsFrom(items);
  const Input input = readInputObject(train, "train", "<train>");
  // Unlike in tp, this model is built with the GIL held.
  const TransitionalModel model(parsed(input, formatNamed(format)), input.name);
  py::list list;
  for (const TpItemScore& s : model.scoreItems(parsedItems, scoring)) {
    py::dict row;
    row["item"] = pyText(s.item.item);
    row["class"] = pyText(s.item.label);
    // An undefined score becomes None rather than a number.
    row["score"] = s.defined ? py::object(py::float_(s.score)) : py::object(py::none());
    row["pairs"] = s.pairs;
    list.append(row);
  }
  return list;
}

py::object syllabify(py::handle phones, py::handle vowels, py::handle onsets, py::handle tolerant,
                     py::object to) {
  // Requires an actual bool, so 0 and 1 are refused too.
  if (!py::isinstance<py::bool_>(tolerant)) {
    throw py::type_error("tolerant must be a bool, not " + typeName(tolerant));
  }
  Format target = Format::kGold;
  if (!to.is_none()) target = formatArgument(to, "to");
  const SyllabificationRules rules =
      parseSyllabificationRules(listText(vowels, "vowels"), listText(onsets, "onsets"));
  const Input input = readInputObject(phones, "phones", "<text>");
  const bool keep = tolerant.cast<bool>();
  Syllabified syllabified;
  {
    // Built while the GIL is still held and declared before the release, so it outlives it:
    // released is destroyed first, giving back the GIL, and the check is then torn down.
    ProgressCheck interrupted;
    py::gil_scoped_release released;
    syllabified = syllabifyPhones(
        input.text, input.name, rules, keep, [&interrupted] { interrupted(); }, "tolerant=True");
  }
  // Words without a vowel are counted only when tolerant kept them; they produce one
  // RuntimeWarning for the whole input.
  if (syllabified.vowelless > 0) {
    warnOnce(vowellessWarning(syllabified, input.name));
  }
  // Tagged text is written straight from the syllabification; every other target goes through the
  // Corpus.
  if (!to.is_none() && target == Format::kTagged) return pyText(toTaggedText(syllabified));
  const Corpus corpus = syllabifiedCorpus(syllabified, input.name);
  if (!to.is_none()) return pyText(corpusText(corpus, target));
  return segmentationList(corpus);
}

// prepared is accepted only with format='wordseg-gold', which readCorpusObject enforces; word
// figures are requested only when the format marks words.
py::object stats(py::handle corpus, py::handle format, py::handle prepared) {
  const Format f = formatArgument(format, "format");
  const Corpus read = readCorpusObject(corpus, f, prepared, "format");
  const CorpusStats s = corpusStats(read, marksWords(f));
  // Going through json.loads makes the dict match the --json output key for key, with its nulls
  // arriving as None.
  return py::module_::import("json").attr("loads")(pyText(statsJson(s)));
}

}  // namespace

void bindReferences(py::module_& m) {
  // The library's names, for the package's score_names() and choices().
  const auto list = [](const std::vector<std::string>& texts) {
    py::list out;
    for (const std::string& text : texts) out.append(text);
    return out;
  };
  m.def("_score_names", [list] { return list(scoreNames()); });
  m.def("_choices", [list] {
    std::vector<std::string> formats;
    // Only standalone formats are listed, matching what segmentable accepts.
    for (Format format : standaloneFormats()) formats.push_back(choiceName(format));
    py::dict names;
    names["measure"] = list(choiceNames<TpMeasure>());
    names["threshold"] = list(choiceNames<TpThreshold>());
    names["format"] = list(formats);
    names["segmentation"] = list(choiceNames<SegmentationMode>());
    names["baseline"] = list(choiceNames<BaselineKind>());
    return names;
  });
  // seed defaults to a Python int because baseline takes it as a handle and checks it with
  // unsignedArgument.
  m.def("baseline", &baseline, py::arg("corpus"), py::kw_only(), py::arg("kind") = "syllable",
        py::arg("probability") = py::none(), py::arg("seed") = py::int_(1),
        py::arg("gold") = py::none(), py::arg("format") = "corpus", py::arg("gold_format") = "gold",
        "baseline(corpus, *, kind='syllable', probability=None, seed=1, gold=None,\n"
        "         format='corpus', gold_format='gold') -> list\n\n"
        "Segments a corpus with a baseline, as syllex-baseline does, and returns the\n"
        "utterances as Run.segmentation does. kind: 'syllable' (every syllable a\n"
        "word), 'utterance' (every utterance one word), 'random' (each position\n"
        "between two syllables a boundary with probability, default 0.5, drawn from\n"
        "seed: the same words for the same seed on any machine), 'oracle' (random\n"
        "with the probability the gold's rate of boundaries inside utterances; gold\n"
        "a str of text, a list of lines or an os.PathLike in gold_format ('gold',\n"
        "'tagged' or 'wordseg-gold', whose syllables are the corpus's), by default\n"
        "the corpus's own words in a format that marks them).");
  m.def("tp", &tp, py::arg("corpus"), py::kw_only(), py::arg("measure") = "ftp",
        py::arg("threshold") = "relative", py::arg("train") = py::none(),
        py::arg("format") = "corpus", py::arg("train_format") = py::none(),
        "tp(corpus, *, measure='ftp', threshold='relative', train=None,\n"
        "   format='corpus', train_format=None) -> list\n\n"
        "Segments a corpus by transitional probabilities, as syllex-tp does, and\n"
        "returns the utterances as Run.segmentation does. Counts come from train (a\n"
        "str of text or an os.PathLike, in train_format or format), by default the\n"
        "corpus. measure: 'ftp' c(x,y)/c(x), 'btp' c(x,y)/c(y), 'mi'\n"
        "log2(c(x,y) N / (c(x) c(y))); an unseen pair has 0, or -inf for mi.\n"
        "threshold: 'relative' (a pair lower than each neighbouring pair) or\n"
        "'absolute' (at most the mean over the training text's distinct pairs).");
  // items and train are both positional, ahead of the keyword-only options.
  m.def("tp_items", &tpItems, py::arg("items"), py::arg("train"), py::kw_only(),
        py::arg("measure") = "ftp", py::arg("score") = "mean", py::arg("smoothing") = py::none(),
        py::arg("format") = "corpus",
        "tp_items(items, train, *, measure='ftp', score='mean', smoothing=None,\n"
        "         format='corpus') -> list\n\n"
        "Scores test items (strings or (item, class) pairs) as syllex-tp\n"
        "--test-output does: a dict per item with item, class, score (the mean, or\n"
        "with score='product' the product, of the measures of its internal pairs;\n"
        "None for one syllable or a syllable never heard in train) and pairs.\n"
        "smoothing: a lambda >= 0 scores by the smoothed forward TP, as syllex-tp\n"
        "--smoothing (ftp only): (c(x,y) + lambda) / (s(x) + lambda |B|), B the\n"
        "syllables that begin a pair, s(x) the pairs x begins, lambda added only\n"
        "where x and y are both in B; 0 is the unsmoothed TP over those pairs.");
  // vowels and onsets are keyword-only and have no default, so Python requires both.
  m.def("syllabify", &syllabify, py::arg("phones"), py::kw_only(), py::arg("vowels"),
        py::arg("onsets"), py::arg("tolerant") = false, py::arg("to") = py::none(),
        "syllabify(phones, *, vowels, onsets, tolerant=False, to=None)\n\n"
        "Syllabifies a phone transcription by maximal onsets, as syllex-prep --from\n"
        "phones --syllabify does. phones: a str of text or an os.PathLike (one\n"
        "utterance a line, phones separated by blanks, ';eword' after each word).\n"
        "vowels, onsets: a str of the file's text, an os.PathLike, or a list (of\n"
        "vowels; of onsets, each 's t r' or ['s', 't', 'r']). A word without a vowel\n"
        "raises ValueError, or with tolerant is kept as one syllable with a\n"
        "RuntimeWarning. Returns the utterances as Run.segmentation does, or with to\n"
        "= 'tagged', 'gold', 'corpus', 'wordseg-prepared' or 'wordseg-gold' the text\n"
        "syllex-prep writes. Runs with the GIL released; Ctrl-C stops it.");
  // format is given as a handle, so stats checks its type itself with formatArgument.
  m.def("stats", &stats, py::arg("corpus"), py::kw_only(), py::arg("format") = "corpus",
        py::arg("prepared") = py::none(),
        "stats(corpus, *, format='corpus', prepared=None) -> dict\n\n"
        "The statistics of syllex-prep --stats --json (the word figures only for a\n"
        "format that marks words: gold, tagged, wordseg-gold); None where\n"
        "undefined. corpus: a str of text, a list of lines or an os.PathLike.\n"
        "prepared: for format='wordseg-gold', the prepared text whose syllables\n"
        "its words join.");
}

}  // namespace syllex_python
