// syllex-segment: learns a corpus and writes the segmentation it gives.
#include <iostream>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/output.h"
#include "model/input_format.h"
#include "model/parameters.h"
#include "research/core/input.h"
#include "research/formats/corpus.h"
#include "research/formats/parameters.h"
#include "research/learner/item_measures.h"
#include "research/learner/run.h"

namespace {

// Empty strings mean that an option was not given; an output left empty is passed to OutputSet
// like the others.
struct Options {
  std::string corpus = "-";
  Format format = Format::kCorpus;
  int memory = kDefaultMemory;
  int focus = kDefaultFocus;
  std::vector<std::string> targets;
  std::string targetsFile;
  std::string params;
  SegmentationMode segmentation = SegmentationMode::kOnline;
  std::string output = "-";
  std::string lexicon, curves, summary, testItems, testOutput;
  bool quiet = false;
};

// Capacities and targets: the parameter file's, then the flags given. The
// file is read once, so that a pipe gives what it holds.
LearnerParameters parameters(const Options& options, const CLI::App& app) {
  LearnerParameters parameters;
  if (!options.params.empty()) {
    const std::string name = inputName(options.params);
    parameters = readParameterText(readInput(options.params), name).parameters;
    // Only the file's capacities are checked here; the flags' values are bounded by addInteger's
    // minimum of 0.
    checkCapacity(parameters.memory, "--params " + name + ": the memory's capacity");
    checkCapacity(parameters.focus, "--params " + name + ": the focus's capacity");
  }
  if (app.count("--memory") > 0 || options.params.empty()) parameters.memory = options.memory;
  if (app.count("--focus") > 0 || options.params.empty()) parameters.focus = options.focus;
  // Either target option replaces the file's targets entirely: the --target values come first,
  // then the words from the --targets file.
  if (app.count("--target") > 0 || app.count("--targets") > 0) {
    parameters.targets.clear();
    for (const std::string& target : options.targets) {
      parameters.targets.push_back(targetName(target, "--target"));
    }
    if (!options.targetsFile.empty()) {
      for (const TestItem& item :
           parseTestItems(readInput(options.targetsFile), inputName(options.targetsFile))) {
        parameters.targets.push_back(nameOfWord(item.item));
      }
    }
  }
  return parameters;
}

int segment(const Options& options, const CLI::App& app) {
  // The two options must be given together or not at all.
  if (options.testItems.empty() != options.testOutput.empty()) {
    throw UsageError("--test-items and --test-output go together");
  }
  // Every input and output path is registered and checkDistinct runs before any file is read or
  // any work is done.
  OutputSet outputs;
  outputs.addInput(options.corpus, "CORPUS");
  outputs.addInput(options.params, "--params");
  outputs.addInput(options.targetsFile, "--targets");
  outputs.addInput(options.testItems, "--test-items");
  OutputFile& lexicon = outputs.add(options.lexicon, "--lexicon");
  OutputFile& curves = outputs.add(options.curves, "--curves");
  OutputFile& testOutput = outputs.add(options.testOutput, "--test-output");
  OutputFile& summary = outputs.add(options.summary, "--summary");
  OutputFile& segmentation = outputs.add(options.output, "-o");
  outputs.checkDistinct();

  RunOptions run;
  // The parameters and test items are read before the corpus, so a bad parameter or item file
  // fails before the learning starts.
  run.parameters = parameters(options, app);
  run.mode = options.segmentation;
  std::vector<TestItem> items;
  if (!options.testItems.empty()) {
    items = parseTestItems(readInput(options.testItems), inputName(options.testItems));
  }
  const std::string name = inputName(options.corpus);
  const Corpus corpus = readCorpus(options.corpus, options.format);

  Run result;
  {
    // The scope ends the message prefixing and the progress bar before any result is written.
    PrefixedMessages messages;
    ProgressBar bar(!options.quiet);
    result = learnCorpus(corpus, run, name, messages.stream(),
                         [&bar](long done, long total) { bar.update(done, total); });
  }
  lexicon.text() = lexiconTsv(result.lexicon);
  curves.text() = curvesTsv(result.curves);
  // Without --test-items, items is empty and the measures, warnings and TSV are computed from an
  // empty list.
  const std::vector<TestItemMeasure> measures = measureTestItems(*result.learner, items);
  const std::string unheard = unheardItemsWarning(measures, inputName(options.testItems));
  if (!unheard.empty()) warn(unheard);
  testOutput.text() = testItemsTsv(measures);
  summary.text() = summaryJson(result.summary);
  segmentation.text() = toGoldText(result.segmentation);
  // Nothing is written until commit, so an error thrown earlier leaves every output untouched.
  outputs.commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-segment"};
  setUpCommand(app,
               "Learns a corpus in one pass and writes the segmentation the learner gives it, in "
               "gold format: one utterance a line, words separated by a blank, the syllables of a "
               "word by \"/\".");
  Options options;
  app.add_option("CORPUS", options.corpus, "The corpus; \"-\" or none for standard input");
  // Only the formats that standaloneFormats returns are offered.
  addChoice(app, "--format", options.format, "Format of the corpus", standaloneFormats());
  addInteger(app, "--memory", options.memory, "Capacity of the memory in bits (0 or more)", 0);
  addInteger(app, "--focus", options.focus, "Capacity of the focus in bits (0 or more)", 0);
  app.add_option("--target", options.targets,
                 "A target word whose codelength is followed (kI/ti or kI/ti/); repeatable")
      ->allow_extra_args(false);
  app.add_option("--targets", options.targetsFile, "Target words from a file, one a line");
  app.add_option("--params", options.params,
                 "Capacities and targets from a parameter file of syllex (param03.tmp); flags "
                 "given override it");
  addChoice(app, "--segmentation", options.segmentation,
            "online: the chunks the learning steps consume; final: every utterance factorized "
            "with the final lexicon");
  app.add_option("-o,--output", options.output, "Where the segmentation goes");
  app.add_option("--lexicon", options.lexicon,
                 "TSV of the final lexicon: rank word codelength frequency syllables id");
  app.add_option("--curves", options.curves, "TSV of the target curves: target block value");
  app.add_option("--summary", options.summary, "JSON summary of the run");
  app.add_option("--test-items", options.testItems,
                 "Test items to measure after learning (TSV item class, or one a line)");
  app.add_option("--test-output", options.testOutput,
                 "TSV of the measures: item class live codelength bits pieces");
  app.add_flag("-q,--quiet", options.quiet, "No progress bar; only errors on standard error");
  return runCommand(app, argc, argv, [&] { return segment(options, app); });
}
