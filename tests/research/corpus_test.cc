/*
 * Tests the corpus reader and its writers. parseCorpus turns text in one of several formats into a
 * Corpus: syllables as indexes into an inventory, exclusive end offsets for utterances and words,
 * and the source line of each utterance. Readings are compared either field by field or through
 * shape, a one-line gold rendering. Refusals are caught as InputError and compared in full; each
 * names the file and line and, where the text resembles another format, the option that reads it.
 * ReadOptions can require syllables, rename the option a hint cites, or supply a second corpus
 * whose syllables a wordseg gold text must match.
 */
#include "research/formats/corpus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "research/core/text_index.h"

namespace {

// The corpus as gold-like text with "|" between utterances, to compare whole
// readings at a glance; syllables of a word joined by "/", words by " ".
std::string shape(const Corpus& corpus) {
  // An empty corpus compares as "" so that empty readings in the cases need no separator.
  if (corpus.syllables.empty()) return "";
  // Works on a copy because the corpus is const and shape must not change the caller's reading.
  Corpus copy = corpus;
  // A corpus without words, such as prepared text, gets each syllable as its own word: three
  // syllables get wordEnds 1, 2, 3, and toGoldText then writes "hhax low werld".
  if (!copy.hasWords()) {
    for (size_t i = 1; i <= copy.syllables.size(); ++i) copy.wordEnds.push_back(i);
  }
  std::string gold = toGoldText(copy);
  // Utterance breaks become "|" so a whole reading fits on one line of a failure message: "ba
  // bi\nku\n" becomes "ba bi|ku|".
  for (char& c : gold) c = c == '\n' ? '|' : c;
  return gold;
}

// One input in one format, with either its expected shape or its expected error message.
struct Case {
  Format format;
  std::string text;
  std::string expected;
};

TEST(CorpusTest, ReadsEveryFormat) {
  const std::vector<Case> cases = {
      // The learner's reading: lines joined, an open syllable dropped, runs
      // of empty fields one boundary, leading empty fields none.
      {Format::kCorpus, "ba/bi//\r\nku/", "ba bi|ku|"},
      {Format::kCorpus, "//ba/b\ni/////ku/x", "ba bi|ku|"},
      {Format::kCorpus, "ba/ba/\r", "ba ba|"},
      {Format::kCorpus, "", ""},
      {Format::kGold, "hir D^ kI/ti mcr/gi\n\n  \t\nkI/ti\r\n", "hir D^ kI/ti mcr/gi|kI/ti|"},
      {Format::kGold, "a", "a|"},
      {Format::kTagged, "y uw ;esyll ;eword k uh d ;esyll ;eword\n", "yuw kuhd|"},
      {Format::kTagged, "\n b a ;esyll k i ;esyll ;eword  \n", "ba/ki|"},
      // wordseg's prepared text: syllables, no words.
      {Format::kPrepared, "hhax low werld\n\n  kIt\r\n", "hhax low werld|kIt|"},
  };
  for (const Case& c : cases) {
    // The file name "f" appears only in error messages; streaming the text identifies a failing
    // case.
    EXPECT_EQ(shape(parseCorpus(c.text, c.format, "f")), c.expected) << c.text;
  }
}

TEST(CorpusTest, KeepsInventoryAndLinesInOrder) {
  // The empty first line and the blank fourth line make no utterance, but the utterances that are
  // read keep their 1-based source lines.
  const Corpus corpus = parseCorpus("\nb/a\nb\n\nc/a", Format::kGold, "f");
  // The inventory lists syllables in first-occurrence order: b, then a, then c.
  EXPECT_EQ(corpus.inventory, (std::vector<std::string>{"b", "a", "c"}));
  // Each syllable is its inventory index, so "b a b c a" becomes 0 1 0 2 1.
  EXPECT_EQ(corpus.syllables, (std::vector<int>{0, 1, 0, 2, 1}));
  // These are exclusive end offsets into syllables: 2 after "b/a", 3 after "b", 5 after "c/a".
  EXPECT_EQ(corpus.utteranceEnds, (std::vector<size_t>{2, 3, 5}));
  // Each line holds a single word here, so the word ends equal the utterance ends.
  EXPECT_EQ(corpus.wordEnds, (std::vector<size_t>{2, 3, 5}));
  EXPECT_EQ(corpus.utteranceLines, (std::vector<int>{2, 3, 5}));
}

// The syllable table grows past many sizes and keeps first occurrences first.
TEST(CorpusTest, ManyDistinctSyllablesKeepTheirIndexes) {
  std::string text;
  // Builds two utterances, each of the 50,000 distinct syllables s0 to s49999 closed by "/". The
  // extra "/" makes the empty field that ends the utterance. The second round repeats the same
  // names, so the inventory stays at 50,000.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 50000; ++i) text += "s" + std::to_string(i) + "/";
    text += "/\n";
  }
  const Corpus corpus = parseCorpus(text, Format::kCorpus, "c");
  ASSERT_EQ(corpus.inventory.size(), 50000u);
  // Samples indexes 0, 4999, 9998, and so on up to 49990.
  for (int i = 0; i < 50000; i += 4999) {
    EXPECT_EQ(corpus.inventory[i], "s" + std::to_string(i));
    EXPECT_EQ(corpus.syllables[i], i);
    // The second utterance starts at offset 50000 and reuses the first round's indexes instead of
    // adding new entries.
    EXPECT_EQ(corpus.syllables[50000 + i], i);
  }
  // A TextIndex built from the inventory: find gives -1 for an unknown string, and add appends a
  // new string at the next index but returns the existing index for a known one.
  TextIndex index(corpus.inventory);
  EXPECT_EQ(index.find("s49999"), 49999);
  EXPECT_EQ(index.find("s50000"), -1);
  EXPECT_EQ(index.add("s50000"), 50000);
  EXPECT_EQ(index.add("s7"), 7);
}

TEST(CorpusTest, RefusesBrokenLinesNamingFileAndLine) {
  const std::vector<Case> cases = {
      {Format::kGold, "ok\na//b\n", "g.txt:2: empty syllable in word \"a//b\""},
      {Format::kGold, "a/\n",
       "g.txt:1: empty syllable in word \"a/\": this looks like the learner's format, every "
       "syllable closed by \"/\" (--format corpus)"},
      {Format::kGold, "x /a", "g.txt:1: empty syllable in word \"/a\""},
      {Format::kTagged, "y uw ;esyll ;eword k uh\n",
       "g.txt:1: phones \"k uh\" after the last \";esyll\" of the line"},
      {Format::kTagged, "a ;esyll b ;eword\n",
       "g.txt:1: phones \"b\" after the word's last \";esyll\""},
      {Format::kTagged, "\n\na/b ;esyll ;eword\n", "g.txt:3: phone \"a/b\" contains \"/\""},
      {Format::kTagged, ";esyll ;eword\n", "g.txt:1: \";esyll\" closes an empty syllable"},
      {Format::kTagged, "a ;esyll ;eword ;eword\n", "g.txt:1: \";eword\" closes an empty word"},
      {Format::kTagged, "a ;esyll\n", "g.txt:1: the line's last word is not closed by \";eword\""},
  };
  for (const Case& c : cases) {
    // ADD_FAILURE records a case that was wrongly accepted and moves on to the next case, so one
    // run reports every such case.
    try {
      parseCorpus(c.text, c.format, "g.txt");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

// A file read in the wrong format is refused with the line and the format
// that reads it, rather than learnt as nonsense or as nothing.
TEST(CorpusTest, RefusesTextThatLooksLikeAnotherFormat) {
  const std::vector<Case> cases = {
      {Format::kCorpus, "ba/\nk i/",
       "c:2: syllable \"k i\" (syllable 2 of the corpus) holds a blank: this looks like the "
       "gold format, words separated by blanks (--format gold)"},
      {Format::kCorpus, "hir D^ kI/ti mcr/gi\n",
       "c:1: syllable \"hir D^ kI\" (syllable 1 of the corpus) holds a blank: this looks like "
       "the gold format, words separated by blanks (--format gold)"},
      {Format::kCorpus, "\ny uw ;esyll ;eword\n",
       "c:2: \";esyll\" marks the tagged format: read this input with --format tagged"},
      {Format::kGold, "ba/bi\ny uw ;ESYLL ;eword\n",
       "c:2: \";ESYLL\" marks the tagged format: read this input with --format tagged"},
      {Format::kTagged, "y uw ;ESYLL ;eword\n",
       "c:1: \";ESYLL\" is no marker: the markers are \";esyll\" and \";eword\", in lower case"},
      {Format::kTagged, "\nhir D^ kI/ti\n",
       "c:2: no \";esyll\" in the whole text: the tagged format closes every syllable with "
       "\";esyll\"; this looks like the gold format, words separated by blanks, syllables by "
       "\"/\" (--format gold)"},
      {Format::kTagged, "hhax low\n",
       "c:1: no \";esyll\" in the whole text: the tagged format closes every syllable with "
       "\";esyll\"; this looks like a text of syllables separated by blanks (--format "
       "wordseg-prepared)"},
      {Format::kPrepared, "hhax low\nkI/ti\n",
       "c:2: syllable \"kI/ti\" holds \"/\", which the learner's format could not write: this "
       "looks like the gold format, the syllables of a word separated by \"/\" (--format "
       "gold)"},
      {Format::kPrepared, "pa/bi/ku//\n",
       "c:1: syllable \"pa/bi/ku//\" holds \"/\", which the learner's format could not write: "
       "this looks like the learner's format, every syllable closed by \"/\" (--format "
       "corpus)"},
      {Format::kGold, "pa/bi/ku/\n",
       "c:1: empty syllable in word \"pa/bi/ku/\": this looks like the learner's format, every "
       "syllable closed by \"/\" (--format corpus)"},
      {Format::kPrepared, "y uw ;esyll ;eword\n",
       "c:1: \";esyll\" marks the tagged format: read this input with --format tagged"},
  };
  for (const Case& c : cases) {
    try {
      parseCorpus(c.text, c.format, "c");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

// Where syllables are required, a text without any is refused, saying why.
TEST(CorpusTest, RefusesTextWithoutSyllablesWhereSyllablesAreRequired) {
  // With requireSyllables set, a reading that yields no syllable becomes an InputError instead of
  // an empty corpus.
  ReadOptions required;
  required.requireSyllables = true;
  const std::vector<Case> cases = {
      {Format::kCorpus, "", "c: holds no syllable: it is empty or blank"},
      {Format::kGold, " \n\t\n", "c: holds no syllable: it is empty or blank"},
      {Format::kCorpus, "\n  \nthe dog\n",
       "c:3: no syllable closed by \"/\": the learner's format closes every syllable with "
       "\"/\"; a gold file (words separated by blanks) reads with --format gold, a text of "
       "syllables separated by blanks with --format wordseg-prepared"},
      {Format::kCorpus, "//\n/",
       "c:1: no syllable closed by \"/\": the learner's format closes every syllable with "
       "\"/\"; a gold file (words separated by blanks) reads with --format gold, a text of "
       "syllables separated by blanks with --format wordseg-prepared"},
  };
  for (const Case& c : cases) {
    // Without the option, each of these texts reads to an empty corpus and raises no error.
    EXPECT_TRUE(parseCorpus(c.text, c.format, "c").syllables.empty());
    try {
      parseCorpus(c.text, c.format, "c", required);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
}

TEST(CorpusTest, WritesCorpusAndGold) {
  // The blank middle line is skipped, so the corpus holds two utterances.
  const Corpus corpus = parseCorpus("hir D^ kI/ti\n\nmcr/gi\n", Format::kGold, "g");
  // The corpus text closes each syllable with "/" and each utterance with one more "/". It does
  // not mark words, so "kI/ti" turns into the two syllables "kI/ti/".
  EXPECT_EQ(toCorpusText(corpus), "hir/D^/kI/ti//\nmcr/gi//\n");
  EXPECT_EQ(toGoldText(corpus), "hir D^ kI/ti\nmcr/gi\n");
  // The learner reads the corpus text back into the same syllables.
  const Corpus back = parseCorpus(toCorpusText(corpus), Format::kCorpus, "c");
  // Only syllables and utterance ends are compared, because the corpus format carries no word
  // boundaries.
  EXPECT_EQ(back.syllables, corpus.syllables);
  EXPECT_EQ(back.utteranceEnds, corpus.utteranceEnds);
}

// A hint names what the caller's user types: a command's option, or a
// Python function's keyword.
TEST(CorpusTest, HintsNameTheCallersOptionOrKeyword) {
  // formatOption replaces "--format" in hints. keywords writes the hint as name='value', as a
  // Python keyword argument would be written.
  ReadOptions from;
  from.formatOption = "--from";
  ReadOptions keyword;
  keyword.keywords = true;
  keyword.formatOption = "gold_format";
  // The cases hold references, so they rely on from and keyword staying alive for the whole loop.
  const struct {
    const ReadOptions& options;
    const char* expected;
  } cases[] = {
      {from, "c:1: \";esyll\" marks the tagged format: read this input with --from tagged"},
      {keyword,
       "c:1: \";esyll\" marks the tagged format: read this input with gold_format='tagged'"},
  };
  for (const auto& c : cases) {
    try {
      parseCorpus("y uw ;esyll ;eword\n", Format::kGold, "c", c.options);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
  }
}

// wordseg's gold text takes its syllables from a text of the same
// utterances; every word must end where a syllable ends.
TEST(CorpusTest, ReadsWordsegGoldWithTheSyllablesOfAnotherText) {
  const Corpus prepared = parseCorpus("hhax low werld\n\nD^ kI ti\n", Format::kPrepared, "p.txt");
  ReadOptions beside;
  // Points the reader at the prepared corpus, whose syllables the gold words are cut against.
  // syllablesName is the name those messages use.
  beside.syllables = &prepared;
  beside.syllablesName = "p.txt";
  // Gold words are syllables glued together: "hhaxlow" covers "hhax" and "low", so it reads as the
  // word hhax/low.
  EXPECT_EQ(shape(parseCorpus("hhaxlow werld\nD^ kIti\n", Format::kWordsegGold, "g", beside)),
            "hhax/low werld|D^ kI/ti|");
  const std::vector<Case> cases = {
      {Format::kWordsegGold, "hhaxl owwerld\nD^ kIti\n",
       "g:1: word \"hhaxl\" ends inside syllable 2 \"low\" of p.txt:1"},
      {Format::kWordsegGold, "hhaxlow werld\nD^ kItu\n",
       "g:2: utterance 2 differs from p.txt:3 at syllable 3 \"ti\": word \"kItu\""},
      {Format::kWordsegGold, "hhaxlow\nD^ kIti\n",
       "g:1: utterance 1 ends before syllable 3 \"werld\" of p.txt:1"},
      {Format::kWordsegGold, "hhaxlow werldz\nD^ kIti\n",
       "g:1: word \"werldz\" goes on past the end of utterance 1 of p.txt:1"},
      {Format::kWordsegGold, "hhaxlow werld\nD^ kIti\nmore\n",
       "g:3: utterance 3 is past the end of p.txt, which holds 2 utterances"},
      {Format::kWordsegGold, "hhaxlow werld\n",
       "g: 1 utterances against 2 in p.txt, whose utterance 2 is on p.txt:3"},
  };
  for (const Case& c : cases) {
    try {
      parseCorpus(c.text, c.format, "g", beside);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
  // Alone it cannot be read.
  EXPECT_THROW(parseCorpus("hhaxlow\n", Format::kWordsegGold, "g"), UsageError);
}

TEST(CorpusTest, WritesWordsegTexts) {
  // In tagged input, the phones of a syllable are joined, so "hh ax ;esyll" gives the syllable
  // "hhax".
  const Corpus corpus =
      parseCorpus("hh ax ;esyll l ow ;esyll ;eword w er l d ;esyll ;eword\n", Format::kTagged, "t");
  // The same corpus is written three ways: prepared text has syllables and no words, wordseg gold
  // glues each word's syllables together, and gold joins them with "/".
  EXPECT_EQ(corpusText(corpus, Format::kPrepared), "hhax low werld\n");
  EXPECT_EQ(corpusText(corpus, Format::kWordsegGold), "hhaxlow werld\n");
  EXPECT_EQ(corpusText(corpus, Format::kGold), "hhax/low werld\n");
  // checkConvertible throws UsageError when the target format needs words that the source format
  // does not mark.
  EXPECT_NO_THROW(checkConvertible(Format::kTagged, Format::kWordsegGold));
  try {
    checkConvertible(Format::kPrepared, Format::kWordsegGold);
    ADD_FAILURE() << "a text without words converted to words";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(),
                 "the wordseg-prepared format marks no words, so it has no wordseg-gold format");
  }
}

}  // namespace
