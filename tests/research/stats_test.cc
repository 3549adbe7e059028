#include "research/evaluation/stats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StatsTest, WordsAndPairs) {
  // Pairs inside utterances: ba/bi twice, bi/ku once, ku/ba never (it spans
  // the boundary). H = -(2/3 log2 2/3 + 1/3 log2 1/3) = 0.918296; ftp ba bi 1,
  // bi ku 1/2: mean 0.75. Hapaxes: ku (ba/bi comes twice), of 2 types;
  // single-word utterances: the second, of 2.
  const Corpus gold = parseCorpus("ba/bi ku\nba/bi\n", Format::kGold, "g.txt");
  EXPECT_EQ(statsTsv(corpusStats(gold)),
            "utterances\t2\nwords\t3\nsyllables\t5\ndistinct_syllables\t3\ndistinct_words\t2\n"
            "words_per_utterance\t1.5\nsyllables_per_word\t1.66667\none_syllable_share\t0.333333\n"
            "hapaxes\t1\nhapax_share\t0.5\nsingle_word_utterances\t1\n"
            "single_word_utterance_share\t0.5\n"
            "syllable_pairs\t3\ndistinct_syllable_pairs\t2\nsyllable_pair_entropy\t0.918296\n"
            "mean_forward_tp\t0.75\n");
}

TEST(StatsTest, HapaxesAndSingleWordUtterances) {
  // Types the, dog, cat twice each, sat once; "dog" and "cat" alone.
  const CorpusStats stats =
      corpusStats(parseCorpus("the dog\ndog\nthe cat sat\ncat\n", Format::kGold, "g"));
  EXPECT_EQ(stats.hapaxes, 1);
  EXPECT_EQ(stats.singleWordUtterances, 2);
  // A type of two syllables is not the same as its syllables apart.
  EXPECT_EQ(corpusStats(parseCorpus("a/b\na b\n", Format::kGold, "g")).hapaxes, 3);
}

TEST(StatsTest, CorpusFormatHasNoWordFigures) {
  const Corpus corpus = parseCorpus("a//b//", Format::kCorpus, "c.txt");
  EXPECT_EQ(statsJson(corpusStats(corpus, false)),
            "{\n  \"utterances\": 2,\n  \"syllables\": 2,\n  \"distinct_syllables\": 2,\n"
            "  \"syllable_pairs\": 0,\n  \"distinct_syllable_pairs\": 0,\n"
            "  \"syllable_pair_entropy\": null,\n  \"mean_forward_tp\": null\n}\n");
  EXPECT_EQ(statsTsv(corpusStats(parseCorpus("", Format::kGold, "g.txt"))),
            "utterances\t0\nwords\t0\nsyllables\t0\ndistinct_syllables\t0\ndistinct_words\t0\n"
            "words_per_utterance\tNone\nsyllables_per_word\tNone\none_syllable_share\tNone\n"
            "hapaxes\t0\nhapax_share\tNone\nsingle_word_utterances\t0\n"
            "single_word_utterance_share\tNone\n"
            "syllable_pairs\t0\ndistinct_syllable_pairs\t0\nsyllable_pair_entropy\tNone\n"
            "mean_forward_tp\tNone\n");
}

}  // namespace
