// syllex-baseline: segments a corpus with a baseline, for comparison with the
// learner on the same data and scores.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/formats/corpus.h"
#include "research/formats/summary.h"
#include "research/references/baseline.h"

namespace {

// Defaults hold when an option is not given: "-" is standard input or output, an empty gold means
// the corpus is its own gold, and an empty summary means none is written; main's addChoice and
// addInteger show these values as the defaults in --help.
struct Options {
  std::string corpus = "-";
  Format format = Format::kCorpus;
  BaselineKind kind = BaselineKind::kSyllable;
  double probability = 0.5;
  uint64_t seed = 1;
  std::string gold;
  Format goldFormat = Format::kGold;
  std::string output = "-";
  std::string summary;
  bool quiet = false;
};

// Every combination of options is checked before any file is read, so a usage error ends with exit
// code 2 and touches nothing. Then the corpus and gold are read, P is found, the segmentation is
// made, and both texts are written by one commit.
int segment(const Options& options, const CLI::App& app) {
  const BaselineKind kind = options.kind;
  const Format format = options.format;
  // The kinds whose draws depend on the seed.
  const bool random = kind == BaselineKind::kRandom || kind == BaselineKind::kOracle;
  if (!options.gold.empty() && kind != BaselineKind::kOracle) {
    throw UsageError("--gold serves --kind oracle only");
  }
  // app.count tells an option given on the command line from its default, which the value alone
  // cannot.
  if (app.count("--gold-format") > 0 && options.gold.empty()) {
    throw UsageError("--gold-format serves --gold only");
  }
  if (app.count("--probability") > 0 && kind != BaselineKind::kRandom) {
    throw UsageError(kind == BaselineKind::kOracle
                         ? "--kind oracle takes its probability from the gold"
                         : "--probability serves --kind random only");
  }
  if (app.count("--seed") > 0 && !random) {
    throw UsageError("--seed serves --kind random and oracle only");
  }
  // Without --gold, a corpus that marks words is its own gold.
  if (kind == BaselineKind::kOracle && options.gold.empty() && !marksWords(format)) {
    throw UsageError(std::string("--kind oracle needs --gold FILE (the ") + choiceName(format) +
                     " format marks no words)");
  }
  // Written as a negation so that NaN, for which every comparison is false, is refused too.
  if (!(options.probability >= 0.0 && options.probability <= 1.0)) {
    throw UsageError("--probability must be between 0 and 1");
  }
  // A single standard input cannot be read as two files.
  if (options.corpus == "-" && options.gold == "-") {
    throw UsageError("CORPUS and --gold cannot both be standard input");
  }
  // Inputs and outputs are registered before checkDistinct runs. The outputs' texts are only
  // filled in below and are written by commit at the end.
  OutputSet outputs;
  outputs.addInput(options.corpus, "CORPUS");
  outputs.addInput(options.gold, "--gold");
  // Added even when --summary is empty; its text is set only when a path was given.
  OutputFile& summary = outputs.add(options.summary, "--summary");
  OutputFile& output = outputs.add(options.output, "-o");
  outputs.checkDistinct();

  const std::string name = inputName(options.corpus);
  Corpus corpus = readCorpus(options.corpus, format);
  double probability = options.probability;
  std::string goldName;
  // For oracle, P replaces the probability option: the default 0.5 is never used, and
  // --probability with oracle was refused above.
  if (kind == BaselineKind::kOracle) {
    if (options.gold.empty()) {
      goldName = name;
      // Reached only when the format marks words, as checked above.
      probability = boundaryRate(corpus);
    } else {
      goldName = inputName(options.gold);
      // wordseg-gold: the words of the corpus's own syllables.
      ReadOptions reading;
      // reading.syllables points at corpus, so the gold must be read here, before corpus is moved
      // into baselineSegmentation below.
      reading.formatOption = "--gold-format";
      reading.syllables = &corpus;
      reading.syllablesName = name;
      probability = boundaryRate(readCorpus(options.gold, options.goldFormat, reading));
    }
  }

  // The timing covers the segmentation alone, not reading or writing.
  const auto started = std::chrono::steady_clock::now();
  const Corpus segmentation =
      baselineSegmentation(std::move(corpus), kind, probability, options.seed);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  if (!options.summary.empty()) {
    summary.text() = baselineSummaryJson(kind, probability, options.seed, goldName,
                                         summaryInput(name, segmentation), segmentation, seconds);
  }
  // The segmentation goes out in gold format whatever the corpus's format.
  output.text() = toGoldText(segmentation);
  outputs.commit();
  return 0;
}

}  // namespace

// The options are registered, and runCommand parses them and then runs segment inside the lambda,
// so its exceptions become messages and exit codes.
int main(int argc, char** argv) {
  CLI::App app{"", "syllex-baseline"};
  setUpCommand(app,
               "Segments a corpus with a baseline and writes the segmentation in gold format, "
               "as syllex-segment does: syllable (every syllable a word), utterance (every "
               "utterance one word), random (each position between two syllables of an "
               "utterance a boundary with probability P, drawn from the seed: the same bytes "
               "for the same seed on any machine), oracle (random with P the gold's rate of word "
               "boundaries inside utterances).");
  Options options;
  app.add_option("CORPUS", options.corpus, "The corpus; \"-\" or none for standard input");
  addChoice(app, "--format", options.format, "Format of the corpus", standaloneFormats());
  addChoice(app, "--kind", options.kind, "The baseline");
  app.add_option("--probability", options.probability,
                 "random: the probability of a boundary at each position");
  // With a minimum of 0 and a 64-bit unsigned type, addInteger uses the unsigned reader, so every
  // uint64_t seed is accepted.
  addInteger(app, "--seed", options.seed, "random, oracle: the seed of the draws", uint64_t{0});
  app.add_option("--gold", options.gold,
                 "oracle: the gold segmentation whose boundary rate is P; by default the "
                 "corpus's own words, in a format that marks them");
  addChoice(app, "--gold-format", options.goldFormat,
            "Format of --gold (wordseg-gold: its words cut into the corpus's syllables)",
            {Format::kGold, Format::kTagged, Format::kWordsegGold});
  app.add_option("-o,--output", options.output, "Where the segmentation goes");
  app.add_option("--summary", options.summary,
                 "JSON summary: parameters, the input's counts, words, seconds, version");
  app.add_flag("-q,--quiet", options.quiet, "Accepted as syllex-segment does; nothing is drawn");
  return runCommand(app, argc, argv, [&] { return segment(options, app); });
}
