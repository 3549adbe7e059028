// syllex-lang: writes the stream of an artificial language, and its test items.
#include <cstdint>
#include <string>

#include "commands/command_line.h"
#include "research/corpus.h"
#include "research/language.h"
#include "research/output.h"

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-lang"};
  setUpCommand(app,
               "Writes a stream of words of an artificial language, in random order with no "
               "pause between them. The same arguments and seed give the same bytes.");
  std::string words, format = "corpus", output = "-", testItems;
  LanguageOptions options;
  uint64_t seed = 1;
  auto* given = app.add_option("--words", words,
                               "The words, separated by \",\", their syllables by \"/\": "
                               "tu/pi/ro,go/la/bu (all of one length)");
  auto* random = addInteger(app, "--random-words", options.randomWords,
                            "Draw N words of consonant-vowel syllables instead, each syllable "
                            "used once unless --reuse-syllables",
                            1);
  given->excludes(random);
  addInteger(app, "--syllables-per-word", options.syllablesPerWord, "Syllables of a random word", 1)
      ->needs(random);
  app.add_flag("--reuse-syllables", options.reuseSyllables, "Random words may share syllables")
      ->needs(random);
  addInteger(app, "--tokens", options.tokens, "Word tokens in the stream", 1L);
  app.add_flag("--allow-repeats", options.allowRepeats,
               "A word may follow itself (by default it never does)");
  addInteger(app, "--boundary-every", options.boundaryEvery,
             "End an utterance every K tokens (default: the stream is one utterance)", 1L);
  addInteger(app, "--seed", seed, "Seed of the random choices (0 to 2^64 - 1)", uint64_t{0});
  app.add_option("--format", format, "corpus (the learner's input) or gold (words separated)")
      ->check(CLI::IsMember({"corpus", "gold"}));
  app.add_option("-o,--output", output, "Where the stream goes (- is standard output)");
  app.add_option("--test-items", testItems,
                 "Also write TSV \"item class\": every word (word), every part-word heard at a "
                 "junction (part-word: the end of one word and the start of the next, as long "
                 "as a word), and as many non-words as words (non-word: distinct syllables of "
                 "the language in an order heard nowhere in the stream)");

  return runCommand(app, argc, argv, [&]() {
    if (given->count() == 0 && random->count() == 0) {
      throw UsageError("give --words or --random-words");
    }
    if (random->count() > 0 && app.count("--syllables-per-word") == 0) {
      throw UsageError("--random-words needs --syllables-per-word");
    }
    OutputSet outputs;
    OutputFile& stream = outputs.add(output, "-o");
    OutputFile& itemFile = outputs.add(testItems, "--test-items");
    outputs.checkDistinct();
    options.seed = seed;
    if (!words.empty()) options.words = parseWords(words);
    const Language language = makeLanguage(options);
    if (!testItems.empty()) itemFile.text() = testItemsText(languageTestItems(language, seed));
    const Corpus corpus = languageCorpus(language);
    stream.text() = format == "gold" ? toGoldText(corpus) : toCorpusText(corpus);
    outputs.commit();
    return 0;
  });
}
