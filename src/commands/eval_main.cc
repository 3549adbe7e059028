// syllex-eval: scores a segmentation against a gold one.
#include <unistd.h>

#include <iostream>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/evaluation/scores.h"
#include "research/formats/corpus.h"

namespace {

// Help text shown after the options list, passed to setUpCommand as its third argument; it
// documents the input formats, the score rows and the summary layout, so it must change whenever
// evaluate, formatScores, scoresJson or wordOutcomesJson change what they produce.
const char kFooter[] =
    R"(TEXT and GOLD are in the gold format unless --text-format or --gold-format
says otherwise: one utterance a line, words separated by blanks, the syllables
of a word by "/"; blank lines are skipped. tagged: phones separated by blanks,
";esyll" after each syllable, ";eword" after each word. wordseg-gold: the gold
text of the toolkit wordseg, words separated by blanks with no mark between
their syllables; its syllables are those of the prepared text given with
--prepared FILE (wordseg-prepared: syllables separated by blanks), or else of
the other file when that one marks them. The n-th utterances of TEXT and GOLD
must hold the same syllables in the same order. With GOLD alone ("cat seg |
syllex-eval GOLD"), TEXT is standard input.

Output: one "name<TAB>value" row a score, values as %.4g, None when undefined
(a zero denominator): token_, type_, boundary_all_ and boundary_noedge_, each
precision, recall and fscore, then adjusted_rand_index. With --json, an object
of the same keys in the same order, at full precision, null when undefined.

  token: a word is the span of syllables it covers in its utterance; correct
    when both files have it. precision = correct / TEXT words, recall =
    correct / GOLD words, fscore = 2 correct / (TEXT + GOLD words).
  type: the same on the distinct words (syllables joined by "/") of each file.
  boundary_all: every utterance's word starts and ends, 0 and its length
    included; boundary_noedge: the word starts above 0.
  adjusted_rand_index: the agreement of the two partitions of the corpus's
    syllable tokens into words, corrected for chance (Hubert & Arabie, 1985):
    with n_ij the syllables of TEXT word i in GOLD word j, a_i and b_j the
    syllables of each word, S = sum C(n_ij, 2), A = sum C(a_i, 2), B = sum
    C(b_j, 2), N = C(syllables, 2): (S - A B / N) / ((A + B) / 2 - A B / N);
    1 for the same words, about 0 for words placed at random, undefined when
    the denominator is 0 (both files all one-syllable words, for instance).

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

// Filled by the parser in main; an empty string means the option was not given, except output,
// whose "-" default is standard output.
struct Options {
  std::string text, gold, summary, output = "-", prepared;
  Format textFormat = Format::kGold, goldFormat = Format::kGold;
  bool json = false;
};

// Options arrive by value because a lone GOLD argument rewrites text and gold here. The steps run
// in a fixed order: check the arguments, register every input and output, refuse clashes, read the
// prepared text, read the two corpora so that a side that borrows syllables comes after the side
// it borrows from, then score, fill the outputs and commit them.
int evaluateFiles(Options options) {
  if (options.gold.empty()) {
    // The parser fills TEXT before GOLD, so a single positional argument lands in text:
    // "syllex-eval g.txt" gives text "g.txt" and gold "", which become gold "g.txt" and text "-".
    if (options.text.empty()) throw UsageError("GOLD is required");
    // GOLD alone: the segmentation comes on standard input, as in a pipe.
    options.gold = options.text;
    options.text = "-";
    // Reading a terminal would wait silently for typed input, so the pipe form is refused when
    // nothing is piped in.
    if (::isatty(STDIN_FILENO)) {
      throw UsageError("TEXT is standard input, a terminal: give TEXT before GOLD, or pipe it in");
    }
  }
  // Each comparison counts as 0 or 1, so this is the number of inputs named "-"; standard input
  // can be read only once. TEXT "-" and --prepared "-" give 2, and the message names --prepared.
  const int fromStandardInput =
      (options.text == "-") + (options.gold == "-") + (options.prepared == "-");
  if (fromStandardInput > 1) {
    throw UsageError(options.prepared == "-" ? "only one of TEXT, GOLD and --prepared can be "
                                               "standard input"
                                             : "TEXT and GOLD cannot both be standard input");
  }
  // The scores already go to standard output, so a summary there would mix two documents in one
  // stream.
  if (options.summary == "-") {
    throw UsageError("--summary needs a file: standard output holds the scores");
  }
  // A wordseg-gold side has no syllable marks inside its words, so it must take its syllables from
  // another file.
  const bool textAligned = options.textFormat == Format::kWordsegGold;
  const bool goldAligned = options.goldFormat == Format::kWordsegGold;
  if (!options.prepared.empty() && !textAligned && !goldAligned) {
    throw UsageError("--prepared serves a TEXT or GOLD in the wordseg-gold format only");
  }
  // Neither side could lend syllables to the other, so only --prepared can supply them.
  if (textAligned && goldAligned && options.prepared.empty()) {
    throw UsageError(
        "TEXT and GOLD in the wordseg-gold format do not mark the syllables of their words: "
        "give --prepared FILE, the prepared text whose syllables they join");
  }
  // Every input and output is registered before anything is read, so checkDistinct can refuse an
  // output that names an input or another output before any work is done.
  OutputSet outputs;
  outputs.addInput(options.text, "TEXT");
  outputs.addInput(options.gold, "GOLD");
  outputs.addInput(options.prepared, "--prepared");
  OutputFile& summary = outputs.add(options.summary, "--summary");
  OutputFile& scores = outputs.add(options.output, "-o");
  outputs.checkDistinct();

  ReadOptions textReading, goldReading;
  textReading.formatOption = "--text-format";
  goldReading.formatOption = "--gold-format";
  Corpus prepared;
  if (!options.prepared.empty()) {
    ReadOptions reading;
    reading.formatOption = "syllex-prep --to wordseg-prepared --from";
    prepared = readCorpus(options.prepared, Format::kPrepared, reading);
    // Both sides point at the same local corpus, which stays in scope through both reads below.
    for (ReadOptions* side : {&textReading, &goldReading}) {
      side->syllables = &prepared;
      side->syllablesName = inputName(options.prepared);
    }
  }
  // Without --prepared, a wordseg-gold side takes the syllables of the other.
  Corpus text, gold;
  // The gold side is read first here because textReading keeps a pointer to it; when both sides
  // are wordseg-gold, --prepared is required, so the two sides never borrow from each other.
  if (textAligned && options.prepared.empty()) {
    gold = readCorpus(options.gold, options.goldFormat, goldReading);
    textReading.syllables = &gold;
    textReading.syllablesName = inputName(options.gold);
    text = readCorpus(options.text, options.textFormat, textReading);
  } else {
    text = readCorpus(options.text, options.textFormat, textReading);
    // The mirror case: GOLD borrows the syllables of TEXT, which has just been read.
    if (goldAligned && options.prepared.empty()) {
      goldReading.syllables = &text;
      goldReading.syllablesName = inputName(options.text);
    }
    gold = readCorpus(options.gold, options.goldFormat, goldReading);
  }
  const std::vector<Score> all =
      evaluate(text, gold, inputName(options.text), inputName(options.gold));
  // The summary is computed only when asked for; its output was registered either way, and "-" for
  // it was refused above.
  if (!options.summary.empty()) summary.text() = wordOutcomesJson(wordOutcomes(text, gold));
  scores.text() = options.json ? scoresJson(all) : formatScores(all);
  // The outputs are filled in memory through text(), and the files are written only at this last
  // step, after every score has been computed.
  outputs.commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-eval"};
  setUpCommand(app,
               "Scores the segmentation TEXT against the gold segmentation GOLD; with GOLD "
               "alone, TEXT is standard input.",
               kFooter);
  Options options;
  // TEXT is declared before GOLD, which is why a lone positional argument fills TEXT and
  // evaluateFiles moves it.
  app.add_option("TEXT", options.text, "segmentation to score, - for standard input")
      ->type_name("FILE");
  app.add_option("GOLD", options.gold, "gold segmentation, - for standard input")
      ->type_name("FILE");
  // The prepared format is not offered here; it is read only through --prepared.
  const std::vector<Format> words = {Format::kGold, Format::kTagged, Format::kWordsegGold};
  addChoice(app, "--text-format", options.textFormat, "Format of TEXT", words);
  addChoice(app, "--gold-format", options.goldFormat, "Format of GOLD", words);
  app.add_option("--prepared", options.prepared,
                 "wordseg-gold: the prepared text (wordseg-prepared) of the same utterances, "
                 "whose syllables the words join")
      ->type_name("FILE");
  app.add_flag("--json", options.json, "print the scores as a JSON object at full precision");
  app.add_option("--summary", options.summary, "write per-word outcomes to FILE (JSON)")
      ->type_name("FILE");
  app.add_option("-o,--output", options.output, "write the scores to FILE (- standard output)")
      ->type_name("FILE");
  // The lambda captures options by reference, and evaluateFiles receives its own copy after
  // parsing.
  return runCommand(app, argc, argv, [&] { return evaluateFiles(options); });
}
