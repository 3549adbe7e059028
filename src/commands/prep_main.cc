// syllex-prep: converts corpora between formats, syllabifies phone
// transcriptions, or describes a corpus.
#include <string>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/evaluation/stats.h"
#include "research/formats/corpus.h"
#include "research/formats/syllabify.h"

// What prep reads: a corpus format, or phones to syllabify.
enum class Source { kGold, kTagged, kCorpus, kPhones, kPrepared, kWordsegGold };
template <>
inline const ChoiceTable<Source> kChoices<Source> = {{Source::kGold, "gold"},
                                                     {Source::kTagged, "tagged"},
                                                     {Source::kCorpus, "corpus"},
                                                     {Source::kPhones, "phones"},
                                                     {Source::kPrepared, "wordseg-prepared"},
                                                     {Source::kWordsegGold, "wordseg-gold"}};

namespace {

struct Options {
  std::string input = "-";
  Source from = Source::kGold;
  Format to = Format::kCorpus;
  std::string output = "-";
  bool stats = false;
  bool json = false;
  bool syllabify = false;
  std::string vowels, onsets;
  bool tolerant = false;
  std::string prepared;
};

// The corpus format of a source other than phones.
Format formatOf(Source source) {
  switch (source) {
    case Source::kTagged:
      return Format::kTagged;
    case Source::kCorpus:
      return Format::kCorpus;
    case Source::kPrepared:
      return Format::kPrepared;
    case Source::kWordsegGold:
      return Format::kWordsegGold;
    default:
      return Format::kGold;
  }
}

void checkUsage(const Options& options, const CLI::App& app) {
  const bool phones = options.from == Source::kPhones;
  if (phones && !options.syllabify) {
    throw UsageError(
        "a phone transcription is syllabified: give --syllabify --vowels FILE --onsets FILE");
  }
  if (options.syllabify && !phones) throw UsageError("--syllabify reads --from phones");
  if (options.syllabify && (options.vowels.empty() || options.onsets.empty())) {
    throw UsageError("--syllabify needs --vowels FILE and --onsets FILE");
  }
  if (!options.syllabify &&
      (!options.vowels.empty() || !options.onsets.empty() || options.tolerant)) {
    throw UsageError("--vowels, --onsets and --tolerant serve --syllabify only");
  }
  if (options.stats && app.count("--to") > 0) {
    throw UsageError("--to does not apply to --stats, which prints statistics");
  }
  if (options.to == Format::kTagged && !options.syllabify) {
    throw UsageError("--to tagged writes syllabified phones: it needs --from phones --syllabify");
  }
  if (!phones && !options.stats && options.to != Format::kTagged) {
    checkConvertible(formatOf(options.from), options.to);
  }
  if (options.json && !options.stats) throw UsageError("--json serves --stats only");
  if (!options.prepared.empty() && options.from != Source::kWordsegGold) {
    throw UsageError("--prepared serves --from wordseg-gold only");
  }
  if (options.input == "-" && options.prepared == "-") {
    throw UsageError("INPUT and --prepared cannot both be standard input");
  }
}

int prepare(const Options& options, const CLI::App& app) {
  checkUsage(options, app);
  OutputSet outputs;
  outputs.addInput(options.input, "INPUT");
  outputs.addInput(options.vowels, "--vowels");
  outputs.addInput(options.onsets, "--onsets");
  outputs.addInput(options.prepared, "--prepared");
  OutputFile& output = outputs.add(options.output, "-o");
  outputs.checkDistinct();
  const std::string name = inputName(options.input);
  ReadOptions reading;
  reading.requireSyllables = true;
  reading.formatOption = "--from";
  Corpus corpus;
  std::string tagged;
  if (options.syllabify) {
    const SyllabificationRules rules =
        parseSyllabificationRules(readInput(options.vowels), readInput(options.onsets));
    const Syllabified syllables =
        syllabifyPhones(readInput(options.input), name, rules, options.tolerant);
    if (syllables.vowelless > 0) warn(vowellessWarning(syllables, name));
    tagged = toTaggedText(syllables);
    corpus = parseCorpus(tagged, Format::kTagged, name, reading);
  } else {
    Corpus prepared;
    if (!options.prepared.empty()) {
      // A prepared text in another format is converted first.
      ReadOptions preparedReading;
      preparedReading.formatOption = "syllex-prep --to wordseg-prepared --from";
      prepared = readCorpus(options.prepared, Format::kPrepared, preparedReading);
      reading.syllables = &prepared;
      reading.syllablesName = inputName(options.prepared);
    }
    corpus = readCorpus(options.input, formatOf(options.from), reading);
  }
  if (options.stats) {
    const CorpusStats stats =
        corpusStats(corpus, options.from == Source::kPhones || marksWords(formatOf(options.from)));
    output.text() = options.json ? statsJson(stats) : statsTsv(stats);
  } else if (options.to == Format::kTagged) {
    output.text() = tagged;
  } else {
    output.text() = corpusText(corpus, options.to);
  }
  outputs.commit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-prep"};
  setUpCommand(app,
               "Converts a corpus: gold to the learner's input (corpus), tagged to its gold "
               "standard (gold) or to the learner's input; phones, syllabified by maximal onsets "
               "(--syllabify), to tagged, gold or corpus; any of them to and from the texts of "
               "the toolkit wordseg with syllables as units (wordseg-prepared: syllables "
               "separated by blanks; wordseg-gold: words separated by blanks, read with the "
               "prepared text, --prepared FILE, that says where its syllables are). With "
               "--stats, prints statistics instead: utterances, words, syllables, distinct "
               "syllables, distinct words, words per utterance, syllables per word, share of "
               "one-syllable words, hapaxes and single-word utterances (the word figures not "
               "for formats that mark no words), syllable pairs inside utterances, distinct "
               "pairs, their entropy in bits and their mean forward transitional probability.");
  Options options;
  app.add_option("INPUT", options.input, "The corpus; \"-\" or none for standard input");
  addChoice(app, "--from", options.from,
            "Format of the input; phones: one utterance a line, phones separated by blanks, "
            "\";eword\" after each word");
  addChoice(app, "--to", options.to, "Format of the output (tagged: from phones only)");
  app.add_option("--prepared", options.prepared,
                 "--from wordseg-gold: the prepared text (wordseg-prepared) of the same "
                 "utterances, whose syllables the words join");
  app.add_option("-o,--output", options.output, "Where the result goes (- standard output)");
  app.add_flag("--syllabify", options.syllabify,
               "Syllabify the phones: each syllable one vowel, the consonants between two "
               "vowels split so that the longest listed onset ending them starts the next");
  app.add_option("--vowels", options.vowels, "The vowels, separated by blanks or lines");
  app.add_option("--onsets", options.onsets,
                 "The onsets a syllable may start with, one a line, phones separated by blanks");
  app.add_flag("--tolerant", options.tolerant,
               "Keep a word without a vowel as one syllable (with a warning) instead of refusing "
               "it");
  app.add_flag("--stats", options.stats, "Print statistics of the input instead");
  app.add_flag("--json", options.json, "The statistics as a JSON object at full precision");
  return runCommand(app, argc, argv, [&] { return prepare(options, app); });
}
