/*
 * Checks the name tables that map each choice enum to its spelled names. Every kChoices table must
 * read back to its own values with no name used twice. An unknown name must raise a UsageError
 * that lists the allowed names. A near miss adds a suggestion, found by edit distance or by a
 * single matching prefix.
 */
#include "research/core/choices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "research/experiments/experiment.h"
#include "research/experiments/language.h"
#include "research/formats/corpus.h"
#include "research/learner/run.h"
#include "research/references/baseline.h"
#include "research/references/transitional.h"

namespace {

// Every name reads back as its value, and no two values share a name.
template <typename E>
void expectRoundTrips() {
  // Collects names across the table so that a name given to two values fails the insert below.
  std::set<std::string> names;
  for (const Choice<E>& choice : kChoices<E>) {
    // Starts from the value-initialised enum so that a failed parse leaves a known value.
    E value{};
    ASSERT_TRUE(parseChoice(choice.name, &value)) << choice.name;
    EXPECT_TRUE(value == choice.value) << choice.name;
    EXPECT_STREQ(choiceName(choice.value), choice.name);
    EXPECT_TRUE(names.insert(choice.name).second) << choice.name;
  }
  E value{};
  // An empty name and a listed name with a trailing space must both fail, so matching is exact,
  // with no trimming or prefix match.
  EXPECT_FALSE(parseChoice("", &value));
  EXPECT_FALSE(parseChoice(std::string(kChoices<E>.begin()->name) + " ", &value));
}

TEST(ChoicesTest, EveryTableRoundTrips) {
  expectRoundTrips<Format>();
  expectRoundTrips<BaselineKind>();
  expectRoundTrips<TpMeasure>();
  expectRoundTrips<TpThreshold>();
  expectRoundTrips<SegmentationMode>();
  expectRoundTrips<Foils>();
  expectRoundTrips<StreamRule>();
  expectRoundTrips<Report>();
  expectRoundTrips<ModelKind>();
}

TEST(ChoicesTest, AnUnknownNameIsRefusedWithTheChoices) {
  EXPECT_EQ(choiceNamed<TpMeasure>("mi", "measure"), TpMeasure::kMutualInformation);
  try {
    choiceNamed<TpMeasure>("FTP", "measure");
    FAIL() << "FTP was accepted";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "measure must be \"ftp\", \"btp\" or \"mi\", not \"FTP\"");
  }
  EXPECT_EQ(listedChoices<TpThreshold>(), "relative or absolute");
  EXPECT_EQ(foilLabel(Foils::kShiftedPartWords), "shifted-part-word");
}

TEST(ChoicesTest, ASlipIsAnsweredWithTheNameItStoodFor) {
  const std::vector<std::string> options = {"memory", "focus", "format", "targets", "target"};
  // Plain Levenshtein distance would count this as two edits, so editDistance also treats an
  // adjacent swap as one edit.
  EXPECT_EQ(editDistance("memroy", "memory"), 1u);  // a swap is one edit
  EXPECT_EQ(editDistance("", "abc"), 3u);
  EXPECT_EQ(closestName("memroy", options), "memory");
  EXPECT_EQ(closestName("focs", options), "focus");
  // "mem" begins only "memory", so a unique prefix is accepted even though its edit distance is
  // three.
  EXPECT_EQ(closestName("mem", options), "memory");  // the start of one name alone
  EXPECT_EQ(closestName("targe", options), "target");
  // With nothing near and no prefix, the answer is empty and no suggestion is offered.
  EXPECT_EQ(closestName("size", options), "");
  // "fo" begins both "focus" and "format", so an ambiguous prefix suggests nothing.
  EXPECT_EQ(closestName("fo", options), "");  // the start of two names
  try {
    choiceNamed<Format>("glod", "format");
    FAIL() << "glod was accepted";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(),
                 "format must be \"corpus\", \"gold\", \"tagged\", \"wordseg-prepared\" or "
                 "\"wordseg-gold\", not \"glod\" (did you mean \"gold\"?)");
  }
  try {
    // With an allowed subset, the message lists only those names, and "wordseg-gold" gets no "did
    // you mean" because it is a real name.
    choiceNamed<Format>("wordseg-gold", "format", {Format::kCorpus, Format::kGold});
    FAIL() << "a format outside those allowed was accepted";
  } catch (const UsageError& e) {
    EXPECT_STREQ(e.what(), "format must be \"corpus\" or \"gold\", not \"wordseg-gold\"");
  }
}

}  // namespace
