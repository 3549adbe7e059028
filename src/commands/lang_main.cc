// syllex-lang: writes the stream of an artificial language, and its test items.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/experiments/language.h"
#include "research/formats/corpus.h"

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-lang"};
  setUpCommand(app,
               "Writes a stream of words of an artificial language, in random order, and its "
               "test items. The same arguments and seed give the same bytes.");
  // The defaults: the stream goes to standard output, in the corpus format, with seed 1; empty
  // words or testItems mean the option was not given.
  std::string words, output = "-", testItems;
  Format format = Format::kCorpus;
  // The default foils, in this order, used only when --test-items is given.
  std::vector<Foils> foils = {Foils::kPartWords, Foils::kNonWords};
  LanguageOptions options;
  uint64_t seed = 1;
  auto* given = app.add_option("--words", words,
                               "The words, separated by \",\", their syllables by \"/\": "
                               "tu/pi/ro,go/la/bu");
  auto* random = addInteger(app, "--random-words", options.randomWords,
                            "Draw N words of consonant-vowel syllables instead, each syllable "
                            "used once unless --reuse-syllables",
                            1);
  auto* lengths = addIntegers(app, "--word-lengths", options.wordLengths,
                              "Draw one word of each length instead (2,2,3,3,4,4), each "
                              "syllable used once",
                              1);
  // The three sources of words exclude one another pairwise; the runCommand lambda then requires
  // that one of them be given.
  given->excludes(random)->excludes(lengths);
  random->excludes(lengths);
  // Requires --random-words; the reverse need is checked in the lambda by counting the option by
  // name.
  addInteger(app, "--syllables-per-word", options.syllablesPerWord, "Syllables of a random word", 1)
      ->needs(random);
  app.add_option("--inventory", options.inventory,
                 "The syllables random words are drawn from (bA,bi,dA; default: the 85 of "
                 "b d f g h j k l m n p r s t v w z with a e i o u)")
      ->delimiter(',')
      ->excludes(given);
  app.add_flag("--reuse-syllables", options.reuseSyllables, "Random words may share syllables")
      ->needs(random);
  auto* tokens = addInteger(app, "--tokens", options.tokens, "Word tokens in the stream", 1L);
  auto* balanced = app.add_flag("--balanced", options.balanced,
                                "Every word exactly as often as the others (the remainder of "
                                "the tokens, one each, to words drawn at random); by default "
                                "each token is drawn independently");
  // Fixed counts give both the number of tokens and their balance, so --tokens and --balanced are
  // refused with them.
  addIntegers(app, "--frequencies", options.frequencies,
              "Every word exactly so many times, in the order of the words (90,90,45,45)", 1L)
      ->excludes(tokens)
      ->excludes(balanced);
  app.add_flag("--rare-apart", options.rareApart,
               "With --frequencies: the words of the lowest count never follow one another "
               "(the frequency-matched design)");
  app.add_flag("--allow-repeats", options.allowRepeats,
               "A word may follow itself (by default it never does)");
  addInteger(app, "--words-per-utterance,--boundary-every", options.boundaryEvery,
             "End an utterance after every K words (default: the stream is one utterance)", 1L);
  addChoice(app, "--stream", options.stream,
            "How the tokens are ordered: continuous (one order of all the tokens, cut every "
            "K words: a word never follows itself, even across a cut, unless "
            "--allow-repeats) or sentences (the generator of Frank et al., 2010: "
            "floor(tokens / K) sentences of exactly K words; the tokens they hold shared "
            "out evenly over the N words, as --balanced does; each drawn in proportion "
            "to its word's remaining tokens, never the word just before it in the "
            "sentence nor a word the sentence holds ceil(K / N) times; across a pause a "
            "word may follow itself. Needs --words-per-utterance K)");
  addInteger(app, "--seed", seed, "Seed of the random choices (0 to 2^64 - 1)", uint64_t{0});
  addChoice(app, "--format", format, "corpus (the learner's input) or gold (words separated)",
            {Format::kCorpus, Format::kGold});
  app.add_option("-o,--output", output, "Where the stream goes (- is standard output)");
  app.add_option("--test-items", testItems,
                 "Also write TSV \"item class\": every word (word), then the foils of --foils");
  addChoices(app, "--foils", foils,
             "The foils in the test items, in order: part-words (the end of one word and "
             "the start of the next, as long as a word, heard at a junction), non-words "
             "(as many as words: distinct syllables of the language in an order heard "
             "nowhere), shifted-part-words (the words joined in order, shifted by one "
             "syllable and cut again at the lengths of the next words), matched-part-words "
             "(the last syllable of a most frequent word and the start of another, as "
             "often heard as a least frequent word)");

  return runCommand(app, argc, argv, [&]() {
    // count() reports how many times an option appeared, so defaults count as not given.
    if (given->count() == 0 && random->count() == 0 && lengths->count() == 0) {
      throw UsageError("give --words, --random-words or --word-lengths");
    }
    if (random->count() > 0 && app.count("--syllables-per-word") == 0) {
      throw UsageError("--random-words needs --syllables-per-word");
    }
    // app.count sees only a --foils given on the command line, so the default foils never trigger
    // this.
    if (app.count("--foils") > 0 && testItems.empty()) {
      throw UsageError("--foils serves --test-items only");
    }
    // Both outputs are registered and checked before the language is made; an unused --test-items
    // leaves its name empty.
    OutputSet outputs;
    OutputFile& stream = outputs.add(output, "-o");
    OutputFile& itemFile = outputs.add(testItems, "--test-items");
    outputs.checkDistinct();
    // The same seed drives both the language and its test items, so the same arguments give the
    // same bytes.
    options.seed = seed;
    if (!words.empty()) options.words = parseWords(words);
    const Language language = makeLanguage(options);
    // The test items are computed from the language before the stream, and only when a file is
    // named for them.
    if (!testItems.empty()) {
      itemFile.text() = testItemsText(languageTestItems(language, foils, seed));
    }
    const Corpus corpus = languageCorpus(language);
    stream.text() = format == Format::kGold ? toGoldText(corpus) : toCorpusText(corpus);
    // Both files are written together, only after both texts have been built.
    outputs.commit();
    return 0;
  });
}
