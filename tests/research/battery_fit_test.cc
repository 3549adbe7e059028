// The battery's fit and its outputs: what it writes can be recomputed from
// what it writes, and its limits hold before any work.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "research/experiments/experiment.h"
#include "research/experiments/experiment_file.h"

namespace {

// File paths are built by appending names straight to this string, so it must end with a
// separator, which gtest's TempDir provides.
std::string folder() { return testing::TempDir(); }

// The temporary stream is closed at the end of the statement, so a later read sees all of the
// text; a failed open writes nothing and reports nothing.
void write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Binary mode keeps the bytes as written; a missing file yields an empty string.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A TSV's rows as maps from its header's names.
std::vector<std::map<std::string, std::string>> rows(const std::string& tsv) {
  // The first line is the header. Each later line becomes a map from header name to the cell in
  // the same position, and a repeated header name keeps the last cell.
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(tsv);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string>& fields = lines.emplace_back();
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
  }
  std::vector<std::map<std::string, std::string>> out;
  // Starts at one so that the header itself is not returned as a row; a text with only a header,
  // or with no lines, gives no rows.
  for (size_t i = 1; i < lines.size(); ++i) {
    std::map<std::string, std::string>& row = out.emplace_back();
    for (size_t c = 0; c < lines[0].size(); ++c) row[lines[0][c]] = lines[i][c];
  }
  return out;
}

// Reads the leading number only; text with no number gives 0.
double value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Two experiments of two conditions, with people; small streams.
const char* kDefinition = R"(citation: made up for the test
experiments:
  - name: short
    report: percent-correct
    human_source: made up
    participants: {table: people.tsv, experiment: S}
    design: {word_lengths: [2, 3, 2], inventory: [ba, bi, bu, da, di, du, ga, gi], tokens: 36,
             stream: sentences, foils: shifted-part-words}
    conditions:
      - {value: 2, words_per_utterance: 2, human: {n: 3, percent_correct: 70, sem: 5}}
      - {value: 6, words_per_utterance: 6, human: {n: 2, percent_correct: 60, sem: 5}}
  - name: long
    report: percent-correct
    human_source: made up
    participants: {table: people.tsv, experiment: L}
    design: {word_lengths: [2, 2, 3], inventory: [ka, ki, ku, la, li, lu, ma, mi], tokens: 24,
             words_per_utterance: 3, stream: sentences, foils: shifted-part-words}
    conditions:
      - {value: 24, tokens: 24, human: {n: 2, percent_correct: 55, sem: 5}}
      - {value: 60, tokens: 60, human: {n: 2, percent_correct: 80, sem: 5}}
)";

// Each row's trials and correct counts are the sums of its per-length columns, for example 8 + 4 =
// 12 trials and 6 + 3 = 9 correct. Participant 4 of S, condition 2, has kept 0, which leaves 3 + 2
// + 2 + 2 = 9 kept people, the count the fit rows must report.
const char* kPeople =
    "experiment\tcondition\tparticipant\ttrials\tcorrect\ttrials_2syl\tcorrect_2syl\t"
    "trials_3syl\tcorrect_3syl\ttrials_4syl\tcorrect_4syl\tkept\n"
    "S\t2\t1\t12\t9\t8\t6\t4\t3\t0\t0\t1\n"
    "S\t2\t2\t12\t7\t8\t5\t4\t2\t0\t0\t1\n"
    "S\t2\t3\t12\t10\t8\t7\t4\t3\t0\t0\t1\n"
    "S\t2\t4\t12\t1\t8\t1\t4\t0\t0\t0\t0\n"
    "S\t6\t1\t12\t6\t8\t4\t4\t2\t0\t0\t1\n"
    "S\t6\t2\t12\t8\t8\t5\t4\t3\t0\t0\t1\n"
    "L\t24\t1\t10\t5\t6\t3\t4\t2\t0\t0\t1\n"
    "L\t24\t2\t10\t6\t6\t4\t4\t2\t0\t0\t1\n"
    "L\t60\t1\t10\t8\t6\t5\t4\t3\t0\t0\t1\n"
    "L\t60\t2\t10\t9\t6\t5\t4\t4\t0\t0\t1\n";

// The order matters: the battery's outcomes are laid out by model, and the parser test finds
// PARSER's outcomes in the fourth block.
std::vector<Model> fourModels() {
  Model learner, population, tp, parser;
  learner.memory = 40;
  learner.focus = 15;
  population.memory = 40;
  population.memorySd = 20;
  population.focus = 15;
  population.focusSd = 5;
  tp.kind = ModelKind::kTransitional;
  tp.tp = {TpMeasure::kForward, TpScore::kProduct, true, 1};
  tp.dataFraction = 0.5;
  parser.kind = ModelKind::kParser;
  return {learner, population, tp, parser};
}

// Keeps the parsed experiments next to the battery so that the fit test can rebuild each
// experiment's conditions in order.
struct Written {
  std::vector<Experiment> experiments;
  Battery battery;
};

// The table must be written before the definition is read, because the definition refers to
// people.tsv. keep = true makes the battery hold each learner's stream and test pairs. Two
// experiments times two conditions times six learners gives the 24 kept jobs.
Written runAndWrite() {
  write(folder() + "people.tsv", kPeople);
  write(folder() + "def.yaml", kDefinition);
  Written w;
  w.experiments = readExperiments(folder() + "def.yaml");
  BatteryOptions options;
  options.learners = 6;
  options.keep = true;
  options.resamples = 50;
  w.battery = runBattery(w.experiments, fourModels(), options);
  write(folder() + "learners.tsv", learnersTsv(w.battery));
  write(folder() + "fit.tsv", fitTsv(w.battery));
  return w;
}

// Done when: every log-likelihood fit.tsv reports is what the library's
// likelihood gives to the accuracies learners.tsv holds and the people of
// the participant table, to the bit; the joint rows, the sums over the
// experiments in order; the references, from the table alone.
TEST(BatteryFitTest, LogLikelihoodsRecomputedFromTheWrittenFiles) {
  const Written w = runAndWrite();
  const auto learners = rows(read(folder() + "learners.tsv"));
  const auto fits = rows(read(folder() + "fit.tsv"));
  const std::vector<Participant> table = readParticipants(folder() + "people.tsv");
  const std::map<std::string, std::string> tableName = {{"short", "S"}, {"long", "L"}};
  std::map<std::string, double> joint, jointHeld;
  int checked = 0;
  for (const auto& fit : fits) {
    // Reference rows and joint rows marked "*" are checked after the per-experiment rows.
    if (fit.at("kind") == "reference" || fit.at("experiment") == "*") continue;
    // Any experiment name other than "short" is taken as the second experiment.
    const Experiment& experiment = w.experiments[fit.at("experiment") == "short" ? 0 : 1];
    for (const std::string column : {"accuracy", "held_out_accuracy"}) {
      std::vector<std::vector<double>> accuracies;
      std::vector<std::vector<Answers>> people;
      // Accuracies are grouped by condition in the definition's order, parallel to the people,
      // because the likelihood pairs them by position.
      for (const Condition& condition : experiment.conditions) {
        accuracies.emplace_back();
        for (const auto& learner : learners) {
          if (learner.at("model") == fit.at("model") &&
              learner.at("experiment") == experiment.name &&
              learner.at("condition") == condition.name) {
            accuracies.back().push_back(value(learner.at(column)));
          }
        }
        people.push_back(keptAnswers(table, tableName.at(experiment.name), condition.name));
      }
      const double recomputed = logLikelihoodOfAccuracies(accuracies, people);
      const std::string reported = column == "accuracy" ? "log_likelihood" : "held_out";
      // Exact equality requires both the written number to read back to the same double and the
      // same summation order.
      EXPECT_EQ(value(fit.at(reported)), recomputed) << fit.at("model") << " " << reported;
      (column == "accuracy" ? joint : jointHeld)[fit.at("model")] += recomputed;
      ++checked;
    }
  }
  // Four models times two experiments times two columns.
  EXPECT_EQ(checked, 4 * 2 * 2);
  // The reference fits take only the people, so each condition's accuracy list is left empty.
  std::vector<ExperimentData> data;
  for (const Experiment& experiment : w.experiments) {
    ExperimentData part{experiment.name, {}};
    for (const Condition& condition : experiment.conditions) {
      part.conditions.push_back(
          {condition.name, {}, keptAnswers(table, tableName.at(experiment.name), condition.name)});
    }
    data.push_back(part);
  }
  const std::vector<ReferenceFit> references = referenceFits(data);
  for (const auto& fit : fits) {
    if (fit.at("experiment") != "*") continue;
    if (fit.at("kind") == "reference") {
      for (const ReferenceFit& reference : references) {
        if (fit.at("model") != referenceName(reference.kind)) continue;
        EXPECT_EQ(value(fit.at("log_likelihood")), reference.logLikelihood);
        EXPECT_EQ(value(fit.at("held_out")), reference.heldOut);
        EXPECT_EQ(value(fit.at("aic")), reference.criteria.aic);
      }
      continue;
    }
    EXPECT_EQ(value(fit.at("log_likelihood")), joint.at(fit.at("model")));
    EXPECT_EQ(value(fit.at("held_out")), jointHeld.at(fit.at("model")));
    // The nine kept participants counted from kPeople.
    EXPECT_EQ(fit.at("participants"), "9");
    EXPECT_EQ(fit.at("parameters"), "2");
    const double ll = value(fit.at("log_likelihood"));
    // AIC is recomputed from the reported log-likelihood with 2 parameters and 9 participants.
    EXPECT_EQ(value(fit.at("aic")), informationCriteria(ll, 2, 9).aic);
  }
}

// PARSER's scores, recomputed from a kept stream: one run over it, its
// percept sizes drawn from the learner's seed, each item its weight over the
// shaper's total (syllex-parser --seed SEED --test-items does the same).
TEST(BatteryFitTest, ParserScoresRecomputedFromTheKeptStreams) {
  const Written w = runAndWrite();
  const Battery& b = w.battery;
  const size_t jobs = b.kept.size();
  // Two experiments times two conditions times six learners.
  ASSERT_EQ(jobs, 24u);
  for (size_t j = 0; j < jobs; ++j) {
    const KeptLearner& kept = b.kept[j];
    // Outcomes are stored model by model, each block jobs long, so job j of the fourth model is at
    // 3 * jobs + j.
    const LearnerOutcome& outcome = b.learners[3 * jobs + j];
    ASSERT_EQ(outcome.seed, kept.seed);
    const Corpus stream = parseCorpus(kept.stream, Format::kGold, "stream");
    // Drawing percept sizes from the kept seed replays the same run the battery made.
    Parser parser(ParserParameters(), PerceptSizes::drawn(kept.seed));
    parser.hear(stream);
    std::map<std::string, int> ids;
    // A syllable's id is its position in the stream's inventory.
    for (size_t s = 0; s < stream.inventory.size(); ++s) ids[stream.inventory[s]] = s;
    double credit = 0, luce = 0;
    long trials = 0;
    for (const auto& pair : rows(kept.pairs)) {
      std::vector<std::vector<int>> items(2);
      for (int i = 0; i < 2; ++i) {
        const std::vector<Word> item = parseWords(pair.at(i == 0 ? "word" : "foil"));
        for (const std::string& syllable : item[0]) {
          // A syllable that never occurred in the stream gets -1.
          items[i].push_back(ids.count(syllable) ? ids[syllable] : -1);
        }
      }
      const std::vector<double> s = parser.scores(items);
      // A win gives 1, a tie 0.5 and a loss 0, so the mean is exact in halves and can be compared
      // with EXPECT_EQ.
      credit += s[0] > s[1] ? 1 : s[0] == s[1] ? 0.5 : 0;
      // A tie, including two zero scores, counts 0.5 instead of dividing by zero.
      luce += s[0] == s[1] ? 0.5 : s[0] / (s[0] + s[1]);
      ++trials;
    }
    EXPECT_EQ(credit / trials, outcome.score) << kept.seed;
    EXPECT_DOUBLE_EQ(luce / trials, outcome.luce) << kept.seed;
  }
}

// Any number of threads gives the same tables; threads that cannot all be
// had (100,000 asked) are done without, never a crash.
TEST(BatteryFitTest, TablesDoNotDependOnThreadsEvenTooMany) {
  write(folder() + "people.tsv", kPeople);
  write(folder() + "def.yaml", kDefinition);
  const std::vector<Experiment> experiments = readExperiments(folder() + "def.yaml");
  BatteryOptions options;
  options.learners = 3;
  options.resamples = 20;
  // A single thread gives the reference tables for the run with 100000 threads.
  options.threads = 1;
  const Battery one = runBattery(experiments, fourModels(), options);
  options.threads = 100000;
  long reports = 0;
  const Battery many =
      runBattery(experiments, fourModels(), options, [&](long, long) { ++reports; });
  EXPECT_GT(reports, 0);
  // Each of the five tables is compared as written text, so any order or rounding difference
  // fails.
  for (const auto& table : {learnersTsv, conditionsTsv, fitTsv, lengthsTsv, comparisonTsv}) {
    EXPECT_EQ(table(one), table(many));
  }
}

// Budgets and the lexicon's limit are told before any stream is built.
TEST(BatteryFitTest, BudgetsAreRefusedBeforeAnyWork) {
  Experiment experiment;
  experiment.name = "e";
  Condition condition;
  condition.name = "c";
  condition.design.language.wordLengths = {2, 2};
  condition.design.language.tokens = 20;
  experiment.conditions = {condition};
  // Returns the UsageError's message, or "accepted" when the run goes through.
  const auto refused = [&](const Experiment& e, const std::vector<Model>& models,
                           const BatteryOptions& options) -> std::string {
    try {
      runBattery({e}, models, options);
      return "accepted";
    } catch (const UsageError& error) {
      return error.what();
    }
  };
  BatteryOptions options;
  Experiment big = experiment;
  // One billion tokens exceeds the per-learner budget of ten million.
  big.conditions[0].design.language.tokens = 1000000000;
  EXPECT_EQ(refused(big, {Model()}, options),
            "e, condition c: 1000000000 tokens, over the budget of 10000000 a learner's stream");
  // Exactly ten million passes the per-learner check, but 101 learners times 10000000 gives
  // 1010000000, which exceeds the total of one billion.
  big.conditions[0].design.language.tokens = 10000000;
  options.learners = 101;
  EXPECT_EQ(refused(big, {Model()}, options),
            "1010000000 tokens in all the learners' streams, over the budget of 1000000000: fewer "
            "learners or tokens");
  options = BatteryOptions();
  options.trials = 2000000;
  EXPECT_EQ(refused(experiment, {Model()}, options),
            "trials must lie between 0 and 1000000 a learner, not 2000000");
  options = BatteryOptions();
  options.resamples = 1000000;
  EXPECT_EQ(refused(experiment, {Model()}, options),
            "bootstrap resamples must lie between 1 and 100000, not 1000000");
  options.resamples = 100000;
  options.learners = 10000;
  EXPECT_EQ(refused(experiment, {Model()}, options),
            "the bootstrap would draw 4000000000 values, over the budget of 1000000000: fewer "
            "resamples");
  options = BatteryOptions();
  Experiment wide = experiment;
  // 5001 words of two syllables need 10002 distinct syllables when the inventory is empty, over
  // the lexicon's 9999.
  wide.conditions[0].design.language.wordLengths.assign(5001, 2);
  wide.conditions[0].design.language.inventory.clear();
  EXPECT_EQ(refused(wide, {Model()}, options),
            "e, condition c: 10002 distinct syllables, more than the 9999 the learner's lexicon "
            "holds");
  Model tp;
  tp.kind = ModelKind::kTransitional;
  // Two default transitional models share the label "tp ftp", and labels must be unique.
  EXPECT_EQ(refused(experiment, {tp, tp}, options),
            "two models are labelled \"tp ftp\": give each its own label");
  Model wrapped;
  // Three billion bits is above 2147483647, so it is refused.
  wrapped.memory = 3e9;
  EXPECT_EQ(refused(experiment, {wrapped}, options),
            "memory: a capacity must lie between 1 and 2147483647 bits, not 3000000000");
}

}  // namespace
