// syllex-eval: scores a segmentation against a gold one.
#include <iostream>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/evaluation/scores.h"
#include "research/formats/corpus.h"

namespace {

const char kFooter[] =
    R"(Both files are in the gold format: one utterance a line, words separated by
blanks, the syllables of a word by "/"; blank lines are skipped. The n-th
utterances of TEXT and GOLD must hold the same syllables in the same order.

Output: one "name<TAB>value" row a score, values as %.4g, None when undefined
(a zero denominator): token_, type_, boundary_all_ and boundary_noedge_, each
precision, recall and fscore. With --json, an object of the same keys in the
same order, at full precision, null when undefined.

  token: a word is the span of syllables it covers in its utterance; correct
    when both files have it. precision = correct / TEXT words, recall =
    correct / GOLD words, fscore = 2 correct / (TEXT + GOLD words).
  type: the same on the distinct words (syllables joined by "/") of each file.
  boundary_all: every utterance's word starts and ends, 0 and its length
    included; boundary_noedge: the word starts above 0.

-o FILE writes the scores to FILE instead of standard output. --summary FILE
writes, for each GOLD word in order of first occurrence, how
its tokens fare. Each utterance is cut into the smallest runs of words on which
both files share both ends: a run of one GOLD and one TEXT word is correct, of
one GOLD and several TEXT words over-segmented, of several GOLD words and one
TEXT word under-segmented, else mis-segmented; every GOLD word of the run counts
in the run's class. Layout:
  {"words": [{"word": "kI/ti", "correct": 3, "over": 0, "under": 1, "mis": 0},
             ...],
   "totals": {"correct": ..., "over": ..., "under": ..., "mis": ...}}
Bytes of a word that are not UTF-8 are written as \udcXX (XX their value).)";

Corpus readGold(const std::string& path) { return readCorpus(path, Format::kGold); }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-eval"};
  setUpCommand(app, "Scores the segmentation TEXT against the gold segmentation GOLD.", kFooter);
  std::string textPath, goldPath, summaryPath, outputPath = "-";
  bool json = false;
  app.add_option("TEXT", textPath, "segmentation to score, - for standard input")
      ->required()
      ->type_name("FILE");
  app.add_option("GOLD", goldPath, "gold segmentation, - for standard input")
      ->required()
      ->type_name("FILE");
  app.add_flag("--json", json, "print the scores as a JSON object at full precision");
  app.add_option("--summary", summaryPath, "write per-word outcomes to FILE (JSON)")
      ->type_name("FILE");
  app.add_option("-o,--output", outputPath, "write the scores to FILE (- standard output)")
      ->type_name("FILE");

  return runCommand(app, argc, argv, [&] {
    if (textPath == "-" && goldPath == "-") {
      throw UsageError("TEXT and GOLD cannot both be standard input");
    }
    if (summaryPath == "-") {
      throw UsageError("--summary needs a file: standard output holds the scores");
    }
    OutputSet outputs;
    outputs.addInput(textPath, "TEXT");
    outputs.addInput(goldPath, "GOLD");
    OutputFile& summary = outputs.add(summaryPath, "--summary");
    OutputFile& scores = outputs.add(outputPath, "-o");
    outputs.checkDistinct();
    const Corpus text = readGold(textPath), gold = readGold(goldPath);
    const std::vector<Score> all = evaluate(text, gold, inputName(textPath), inputName(goldPath));
    if (!summaryPath.empty()) summary.text() = wordOutcomesJson(wordOutcomes(text, gold));
    scores.text() = json ? scoresJson(all) : formatScores(all);
    outputs.commit();
    return 0;
  });
}
