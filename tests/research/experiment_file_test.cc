// Definition files as a researcher writes them, and the shipped ones found by
// name: what the reader refuses (always with the file, the line and the key)
// and what it finds.
#include "research/experiments/experiment_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kHead =
    "citation: c\nexperiments:\n  - name: e\n    report: percent-correct\n"
    "    human_source: h\n    design: {words: [a/b, c/d], tokens: 4}\n    conditions:\n";
const std::string kHuman = "human: {n: 1, percent_correct: 50, sem: 1}";

std::string refusal(const std::string& text) {
  try {
    parseExperiments(text, "d.yaml");
  } catch (const InputError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(ExperimentFileTest, RefusesWhatWouldRunAsSomethingElse) {
  const std::string preference =
      "citation: c\nexperiments:\n  - name: e\n    report: preference\n    human_source: h\n"
      "    design: {words: [a/b, c/d], tokens: 4}\n    conditions:\n      - name: x\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      // A key given twice: yaml-cpp keeps both and reads the first.
      {kHead + "      - {value: 1, tokens: 4, tokens: 8, " + kHuman + "}\n",
       "d.yaml:8: tokens: given twice in a condition"},
      {"citation: c\ncitation: d\nexperiments: []\n",
       "d.yaml:2: citation: given twice in the file"},
      // Keys that say the same thing two ways; the last no longer wins.
      {kHead + "      - {value: 1, frequencies: [2, 2], tokens: 4, " + kHuman + "}\n",
       "d.yaml:8: frequencies: give tokens or frequencies, not both: they conflict"},
      {kHead + "      - {value: 1, words: [a/b], word_lengths: [2], " + kHuman + "}\n",
       "d.yaml:8: word_lengths: give words or word_lengths, not both: they conflict"},
      // A second document would be ignored.
      {kHead + "      - {value: 1, " + kHuman + "}\n---\ncitation: d\n",
       "d.yaml:9: a second YAML document (after ---): give one a file"},
      // Numbers people cannot have given.
      {kHead + "      - {value: 1, human: {n: 1, percent_correct: 1000, sem: 1}}\n",
       "d.yaml:8: percent_correct: expected a number from 0 to 100, not \"1000\""},
      {kHead + "      - {value: 1, human: {n: 1, percent_correct: 50, sem: -5}}\n",
       "d.yaml:8: sem: expected a number from 0 to 100, not \"-5\""},
      {preference + "        human: {n: 9, word_mean: -1, word_sd: 1, foil_mean: 2, foil_sd: 1, "
                    "t: 2}\n",
       "d.yaml:9: word_mean: expected a number at least 0, not \"-1\""},
      {preference + "        human: {n: 9, word_mean: 1, word_sd: 1, foil_mean: 2, foil_sd: -0.5, "
                    "t: -2}\n",
       "d.yaml:9: foil_sd: expected a number at least 0, not \"-0.5\""},
      // A whole number that does not fit its field is refused, never wrapped.
      {kHead + "      - {value: 1, word_lengths: [4294967298, 2], " + kHuman + "}\n",
       "d.yaml:8: word_lengths: expected a whole number from 1 to 2147483647, not "
       "\"4294967298\""},
      // A name that would be a folder outside DIR/keep.
      {kHead + "      - {name: .., " + kHuman + "}\n",
       "d.yaml:8: name: \"..\" names a folder, not an experiment or a condition"},
      {"citation: c\nexperiments:\n  - name: .\n",
       "d.yaml:3: name: \".\" names a folder, not an experiment or a condition"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(refusal(text), message) << text;
  // What stays allowed: a condition overriding the design's tokens with
  // frequencies, a negative t, names with dots.
  const std::vector<Experiment> ok = parseExperiments(
      kHead + "      - {name: a.b, frequencies: [2, 2], " + kHuman + "}\n", "d.yaml");
  EXPECT_EQ(ok[0].conditions[0].design.language.frequencies, (std::vector<long>{2, 2}));
  EXPECT_EQ(refusal(preference + "        human: {n: 9, word_mean: 1, word_sd: 1, foil_mean: 0.5, "
                                 "foil_sd: 1, t: -2}\n"),
            "accepted");
}

TEST(ExperimentFileTest, NamesArePlainAndNotTheFoldersDotAndDotDot) {
  for (const char* name : {"frank2010", "E1", "a.b", "x_y-z", "...", ".hidden"}) {
    EXPECT_TRUE(isPlainName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "a/b", "a b", "é", "a\tb"}) {
    EXPECT_FALSE(isPlainName(name)) << name;
  }
  for (const char* argument : {"frank2010", "saffran1996", "my.def"}) {
    EXPECT_TRUE(isDefinitionName(argument)) << argument;
  }
  for (const char* argument : {"frank2010.yaml", "x.yml", "./frank2010", "-", "..", "a/b"}) {
    EXPECT_FALSE(isDefinitionName(argument)) << argument;
  }
}

TEST(ShippedDefinitionsTest, AreFoundAndListedByName) {
  const std::string shipped = SYLLEX_EXPERIMENTS;
  char scratch[] = "/tmp/syllex-definitions.XXXXXX";
  ASSERT_NE(::mkdtemp(scratch), nullptr);
  const std::string mine = scratch;
  // A folder listed first wins for a name in both; a broken file is listed
  // with why it cannot be read.
  std::ofstream(mine + "/saffran1996.yaml") << kHead << "      - {value: 1, " << kHuman << "}\n";
  std::ofstream(mine + "/broken.yaml") << "citation: [\n";
  std::ofstream(mine + "/notes.txt") << "not a definition\n";
  EXPECT_EQ(findDefinition("frank2010", {mine, shipped}), shipped + "/frank2010.yaml");
  EXPECT_EQ(findDefinition("saffran1996", {mine, shipped}), mine + "/saffran1996.yaml");
  try {
    findDefinition("frnk2010", {shipped});
    ADD_FAILURE() << "found";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "frnk2010: no such file, nor a shipped experiment definition of that name "
              "(shipped: aslin1998, frank2010, saffran1996; --list shows them)");
  }
  const std::vector<ShippedDefinition> listed = shippedDefinitions({mine, shipped});
  std::vector<std::string> names;
  for (const ShippedDefinition& d : listed) names.push_back(d.name);
  EXPECT_EQ(names, (std::vector<std::string>{"broken", "saffran1996", "aslin1998", "frank2010"}));
  EXPECT_EQ(listed[0].citation.rfind("cannot be read: ", 0), 0u) << listed[0].citation;
  EXPECT_EQ(listed[1].path, mine + "/saffran1996.yaml");
  EXPECT_EQ(listed[3].experiments,
            (std::vector<std::string>{"frank2010_E1", "frank2010_E2", "frank2010_E3"}));
  EXPECT_EQ(listed[3].citation.rfind("Frank, M. C., Goldwater, S.", 0), 0u);
  for (const char* file : {"saffran1996.yaml", "broken.yaml", "notes.txt"}) {
    std::remove((mine + "/" + file).c_str());
  }
  ::rmdir(scratch);
}

}  // namespace
