// syllex-tp: segments a corpus by transitional probabilities between
// syllables, and scores test items with them.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/formats/corpus.h"
#include "research/formats/summary.h"
#include "research/formats/test_items.h"
#include "research/references/transitional.h"

namespace {

// Parsed command-line values: "-" for the corpus and output means standard input or output, while
// an empty string means the option was not given.
struct Options {
  std::string corpus = "-";
  Format format = Format::kCorpus;
  TpMeasure measure = TpMeasure::kForward;
  TpThreshold threshold = TpThreshold::kRelative;
  TpScore score = TpScore::kMean;
  double smoothing = 0;
  std::string train;
  Format trainFormat = Format::kCorpus;
  std::string testItems, testOutput;
  std::string output = "-";
  std::string summary;
  bool quiet = false;
};

// Validates the option combinations, reads the test items, the corpus and an optional training
// text, and trains the model on the training text or else the corpus. It segments the corpus, sets
// the test scores, summary and gold-format segmentation on the output set, and commits them.
// Misuse throws UsageError; success returns 0.
int segment(const Options& options, const CLI::App& app) {
  // The two test options must be given together; exactly one of them is a usage error.
  if (options.testItems.empty() != options.testOutput.empty()) {
    throw UsageError("--test-items and --test-output go together");
  }
  if (app.count("--train-format") > 0 && options.train.empty()) {
    throw UsageError("--train-format serves --train only");
  }
  // app.count reports whether the user gave the flag, so these options are refused without
  // --test-items even when given their default value.
  for (const char* flag : {"--score", "--smoothing"}) {
    if (app.count(flag) > 0 && options.testItems.empty()) {
      throw UsageError(std::string(flag) + " serves --test-items only");
    }
  }
  // The third field records whether --smoothing was given at all, since an explicit 0 still
  // selects the smoothed formula's unsmoothed case.
  TpScoring scoring{options.measure, options.score, app.count("--smoothing") > 0,
                    options.smoothing};
  checkTpScoring(scoring);
  // Each bool adds 0 or 1. For example, CORPUS "-" with --train "-" gives 2 and is refused. An
  // absent --train or --test-items is empty, so it never counts.
  const int fromStandardInput =
      (options.corpus == "-") + (options.train == "-") + (options.testItems == "-");
  if (fromStandardInput > 1) {
    throw UsageError("only one of CORPUS, --train and --test-items can be standard input");
  }
  OutputSet outputs;
  outputs.addInput(options.corpus, "CORPUS");
  outputs.addInput(options.train, "--train");
  outputs.addInput(options.testItems, "--test-items");
  OutputFile& testOutput = outputs.add(options.testOutput, "--test-output");
  OutputFile& summary = outputs.add(options.summary, "--summary");
  OutputFile& output = outputs.add(options.output, "-o");
  // Called after every input and output path has been registered with the option that named it.
  outputs.checkDistinct();
  const Format format = options.format;
  // Without --train-format, the training text is read in the corpus's format.
  const Format trainFormat = app.count("--train-format") > 0 ? options.trainFormat : format;
  const TpMeasure measure = options.measure;
  const TpThreshold threshold = options.threshold;

  std::vector<TestItem> items;
  // Without --test-items, items stays empty and is still passed to scoreItems below.
  if (!options.testItems.empty()) {
    items = parseTestItems(readInput(options.testItems), inputName(options.testItems));
  }
  const std::string name = inputName(options.corpus);
  Corpus corpus = readCorpus(options.corpus, format);
  // Without --train, the model is trained on the corpus, so it takes the corpus's name.
  const std::string trainName = options.train.empty() ? name : inputName(options.train);
  Corpus training;
  if (!options.train.empty()) {
    ReadOptions reading;
    reading.formatOption = "--train-format";  // the option a hint names
    training = readCorpus(options.train, trainFormat, reading);
  }

  // Only training and segmentation are timed: reading the inputs and building the outputs fall
  // outside the seconds reported in the summary.
  const auto started = std::chrono::steady_clock::now();
  // The model is built before corpus is moved into segment on the next line, because without
  // --train it is trained on that same corpus.
  const TransitionalModel model(options.train.empty() ? corpus : training, trainName);
  const Corpus segmentation = model.segment(std::move(corpus), measure, threshold);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Set even when --test-items is absent, from an empty list of scores.
  testOutput.text() = tpItemsTsv(model.scoreItems(items, scoring));
  // The summary, which needs the elapsed seconds, is built only when --summary was given.
  if (!options.summary.empty()) {
    summary.text() = tpSummaryJson(model, measure, threshold, trainName,
                                   summaryInput(name, segmentation), segmentation, seconds);
  }
  output.text() = toGoldText(segmentation);
  // Called once, after every output's text has been set.
  outputs.commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-tp"};
  setUpCommand(
      app,
      "Segments a corpus by transitional probabilities between syllables and writes the "
      "segmentation in gold format, as syllex-segment does. Counts come from the training text: "
      "c(x) the occurrences of syllable x, c(x,y) those of x followed by y inside an utterance, N "
      "the syllables. Measures: ftp c(x,y)/c(x), btp c(x,y)/c(y), mi log2(c(x,y) N / (c(x) "
      "c(y))); a pair never seen has ftp and btp 0, mi -inf. Thresholds: relative, a boundary "
      "where a pair's measure is strictly lower than that of each neighbouring pair of the "
      "utterance (an utterance of two syllables has none); absolute, where it is at most the "
      "mean over the distinct pairs of the training text.");
  Options options;
  app.add_option("CORPUS", options.corpus, "The corpus; \"-\" or none for standard input");
  addChoice(app, "--format", options.format, "Format of the corpus", standaloneFormats());
  addChoice(app, "--measure", options.measure, "The measure of a pair");
  addChoice(app, "--threshold", options.threshold, "Where the boundaries go");
  app.add_option("--train", options.train, "The training text (default: the corpus itself)");
  // default_str("") hides a default in the help, because the effective default is the corpus's
  // format, which is chosen in segment.
  addChoice(app, "--train-format", options.trainFormat,
            "Format of the training text (default: that of the corpus)", standaloneFormats())
      ->default_str("");
  app.add_option("-o,--output", options.output, "Where the segmentation goes");
  app.add_option("--summary", options.summary,
                 "JSON summary: parameters, the input's and the training text's counts, words, "
                 "seconds, version");
  app.add_option("--test-items", options.testItems,
                 "Test items to score (TSV item class, or one a line)");
  app.add_option("--test-output", options.testOutput,
                 "TSV of the scores: item class score pairs; score is the mean (or product, "
                 "--score) of the measures of the item's internal pairs, NA for one syllable or "
                 "a syllable never heard");
  addChoice(app, "--score", options.score,
            "An item's score from its pairs' measures: their mean, or their product (Frank et "
            "al., 2010; not for mi)");
  app.add_option("--smoothing", options.smoothing,
                 "Score items by the smoothed forward TP (ftp only; Frank et al., 2010): "
                 "(c(x,y) + LAMBDA) / (s(x) + LAMBDA |B|), B the syllables that begin a pair of "
                 "the training text, s(x) the pairs x begins, LAMBDA added only where x and y are "
                 "both in B; 0 for x outside B. 0 is the unsmoothed TP over the pairs x begins")
      ->type_name("LAMBDA");
  // Parsed so the flag is accepted; segment never reads options.quiet.
  app.add_flag("-q,--quiet", options.quiet, "Accepted as syllex-segment does; nothing is drawn");
  // The lambda captures options and app by reference, so segment reads whatever values they hold
  // when runCommand calls it.
  return runCommand(app, argc, argv, [&] { return segment(options, app); });
}
