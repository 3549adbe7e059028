// syllex-parser: runs PARSER (Perruchet & Vinter, 1998) over a corpus and
// writes the segmentation it gives, its final shaper and test items' scores.
#include <string>
#include <utility>
#include <vector>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/formats/corpus.h"
#include "research/formats/segmentation.h"
#include "research/formats/summary.h"
#include "research/formats/test_items.h"
#include "research/references/parser.h"

namespace {

// Validates the command line, runs PARSER over the corpus and writes the segmentation plus
// whichever tables were asked for, all through one OutputSet. Inputs and outputs are registered
// and checked for clashes before any input is read or the model runs, so a path mistake fails at
// once. Only after the run are the requested tables built, and commit then writes every output or
// none. In these options "-" means standard input or output, and an empty string means the file
// was not requested.
struct Options {
  std::string corpus = "-";
  Format format = Format::kCorpus;
  ParserParameters parameters;
  uint64_t seed = 1;
  std::string perceptSizes;
  SegmentationMode segmentation = SegmentationMode::kOnline;
  std::string output = "-";
  std::string shaper, summary, testItems, testOutput;
  bool quiet = false;
};

int run(const Options& options, const CLI::App& app) {
  // Comparing the two emptiness flags accepts both or neither, and refuses one without the other.
  if (options.testItems.empty() != options.testOutput.empty()) {
    throw UsageError("--test-items and --test-output go together");
  }
  // app.count counts only flags actually given, so the defaults of these options never trigger the
  // refusal; only an explicit --seed or percept bound alongside --percept-sizes does.
  if (!options.perceptSizes.empty()) {
    for (const char* drawn : {"--seed", "--smallest-percept", "--largest-percept"}) {
      if (app.count(drawn) > 0) {
        throw UsageError(std::string(drawn) +
                         " serves drawn percept sizes only; --percept-sizes replays them");
      }
    }
  }
  // Each bool adds 0 or 1: CORPUS "-" with --test-items "-" gives 2 and is refused, since two
  // readers cannot share one standard input.
  const int fromStandardInput =
      (options.corpus == "-") + (options.perceptSizes == "-") + (options.testItems == "-");
  if (fromStandardInput > 1) {
    throw UsageError("only one of CORPUS, --percept-sizes and --test-items can be standard input");
  }
  checkParserParameters(options.parameters);
  // addInput skips empty paths, so an unset --percept-sizes or --test-items takes no part in the
  // same-file check.
  OutputSet outputs;
  outputs.addInput(options.corpus, "CORPUS");
  outputs.addInput(options.perceptSizes, "--percept-sizes");
  outputs.addInput(options.testItems, "--test-items");
  // An empty path gives an OutputFile that commit skips, so the later text assignments are
  // harmless even for outputs not asked for.
  OutputFile& shaper = outputs.add(options.shaper, "--shaper");
  OutputFile& testOutput = outputs.add(options.testOutput, "--test-output");
  OutputFile& summary = outputs.add(options.summary, "--summary");
  OutputFile& segmentation = outputs.add(options.output, "-o");
  // Runs before any reading or parsing, so "-o corpus.txt" over the corpus is refused before the
  // model runs.
  outputs.checkDistinct();

  // Drawn sizes are the default; a replay file, when given, replaces them, and the seed is then
  // unused (the check above refuses an explicit one).
  PerceptSizes sizes = PerceptSizes::drawn(options.seed);
  if (!options.perceptSizes.empty()) {
    const std::string name = inputName(options.perceptSizes);
    sizes = PerceptSizes::replayed(parsePerceptSizes(readInput(options.perceptSizes), name), name);
  }
  std::vector<TestItem> items;
  if (!options.testItems.empty()) {
    items = parseTestItems(readInput(options.testItems), inputName(options.testItems));
  }
  const std::string name = inputName(options.corpus);
  Corpus corpus = readCorpus(options.corpus, options.format);
  // Taken before the corpus is moved into runParser, after which the corpus must no longer be
  // read.
  const SummaryInput input = summaryInput(name, corpus);

  // The lambda limits the progress bar's lifetime to the run itself, so it is gone before the
  // tables are built and written.
  ParserRun result = [&] {
    ProgressBar bar(!options.quiet);
    return runParser(std::move(corpus), options.parameters, sizes, options.segmentation,
                     [&bar](size_t done, size_t total) {
                       bar.update(static_cast<long>(done), static_cast<long>(total));
                     });
  }();
  // A reference into result, valid as long as result lives, which covers every use below.
  const std::vector<std::string>& inventory = result.segmentation.inventory;
  // Each table only when asked for: the shaper may hold many thousands of units.
  if (!options.shaper.empty()) shaper.text() = parserShaperTsv(result.parser, inventory);
  if (!options.testOutput.empty()) {
    testOutput.text() = parserItemsTsv(parserItemScores(result.parser, inventory, items));
  }
  if (!options.summary.empty()) summary.text() = parserSummaryJson(result, input);
  // Always filled: -o defaults to "-", so the segmentation goes to standard output when no file is
  // named.
  segmentation.text() = toGoldText(result.segmentation);
  // Last step: any failure here throws OutputError and leaves every target as it was.
  outputs.commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-parser"};
  setUpCommand(
      app,
      "Runs PARSER (Perruchet & Vinter, 1998, Journal of Memory and Language 39, 246-263), the "
      "chunking model of word segmentation, over a corpus, and writes the segmentation it gives "
      "in gold format, as syllex-segment does. The shaper holds units (runs of syllables) with "
      "weights. Each cycle perceives n units from the current position, n drawn uniformly from "
      "the percept sizes with the seed (splitmix64: the same on any machine) or read from "
      "--percept-sizes; a unit is the longest run of syllables that is a unit weighing more "
      "than the threshold, or else one syllable. The percept and, when it holds several, each "
      "of its units gain (a unit at or above the threshold), get the new unit weight (below it) "
      "or enter the shaper with it; each perceived unit above the threshold takes the "
      "interference from every other unit for each of its syllables that unit holds; every unit "
      "forgets; a unit at 0 or below leaves the shaper, a syllable for good. A percept never "
      "crosses an utterance boundary (a line of the gold and tagged formats, \"//\" in the "
      "corpus format): it ends there with fewer units, and the next cycle starts the next "
      "utterance with the next size.");
  // p aliases options.parameters, so the options below write straight into the struct that run
  // later validates with checkParserParameters.
  Options options;
  ParserParameters& p = options.parameters;
  app.add_option("CORPUS", options.corpus, "The corpus; \"-\" or none for standard input");
  addChoice(app, "--format", options.format, "Format of the corpus (its word boundaries ignored)");
  addInteger(app, "--smallest-percept", p.smallestPercept, "Fewest units a percept holds", 1);
  addInteger(app, "--largest-percept", p.largestPercept, "Most units a percept holds", 1);
  addInteger(app, "--seed", options.seed, "The seed of the drawn percept sizes", uint64_t{0});
  app.add_option("--percept-sizes", options.perceptSizes,
                 "Replays these percept sizes instead of drawing them: one integer (1 or more) a "
                 "line, one a cycle, in order; running out of them before the corpus's end is "
                 "an error, sizes left over are not");
  app.add_option("--threshold", p.threshold,
                 "A unit shapes perception only with a weight above it");
  app.add_option("--new-unit-weight", p.newUnitWeight,
                 "The weight a unit enters with, and gets again when perceived below the "
                 "threshold");
  app.add_option("--gain", p.gain, "Added to a unit perceived at or above the threshold");
  app.add_option("--forgetting", p.forgetting, "Taken from every unit at every cycle");
  app.add_option("--interference", p.interference,
                 "Taken from a unit, each cycle, for each of its syllables that a perceived unit "
                 "above the threshold holds");
  addChoice(app, "--segmentation", options.segmentation,
            "online: each percept a word, as the corpus was heard; final: each utterance "
            "perceived with the final shaper, each unit a word");
  app.add_option("-o,--output", options.output, "Where the segmentation goes");
  // Empty by default, and the shaper table is built only when this names a file.
  app.add_option("--shaper", options.shaper,
                 "TSV of the final shaper: unit weight syllables, heaviest first, the unit "
                 "written pa/bi/ku/");
  app.add_option("--summary", options.summary,
                 "JSON summary: parameters, the input's counts, cycles, shaper units, total "
                 "weight, syllables forgotten for good, words, seconds, version");
  app.add_option("--test-items", options.testItems,
                 "Test items to score after the corpus (TSV item class, or one a line)");
  app.add_option("--test-output", options.testOutput,
                 "TSV of the scores: item class weight score; score is the item's weight over "
                 "the sum of the shaper's weights, weight and score 0 when it is not in the "
                 "shaper");
  app.add_flag("-q,--quiet", options.quiet, "No progress bar; only errors on standard error");
  // The lambda reads options only when called, so run sees the values parsed from argv, not the
  // defaults.
  return runCommand(app, argc, argv, [&] { return run(options, app); });
}
