/*
 * Tests forced-choice scoring, the drawing of trials and learner capacities, and runBattery.
 * runBattery runs every model on every condition for a set number of learners. It yields each
 * learner's outcome, condition means set against human results, fits, and optionally each
 * learner's stream and pairs, all rendered by the Tsv functions. Definition files are read by
 * parseExperiments and model lists by parseModels, and their errors are compared in full. The
 * shipped definitions are checked against their stream rules and against the participant table
 * they were derived from. kTiny is a language small enough to work by hand, so the battery's exact
 * tables can be compared.
 */
#include "research/experiments/experiment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "research/experiments/experiment_file.h"
#include "research/experiments/forced_choice.h"
#include "research/formats/corpus.h"

namespace {

TEST(ForcedChoiceTest, TheLowerCostIsChosenAndATieIsHalf) {
  // The first argument is the word's cost: credit is 1 when it is lower than the foil's, 0 when
  // higher, and 0.5 on a tie.
  EXPECT_EQ(choiceCredit(2, 3), 1);
  EXPECT_EQ(choiceCredit(3, 2), 0);
  EXPECT_EQ(choiceCredit(2.5, 2.5), 0.5);
  // Two infinities compare equal, so this counts as a tie and earns half credit.
  EXPECT_EQ(choiceCredit(INFINITY, INFINITY), 0.5);  // two pairs a TP model never heard
  EXPECT_EQ(choiceCredit(-1, INFINITY), 1);
  EXPECT_DOUBLE_EQ(luceProbability(2, 3), 2.0 / 3);  // 2^-2 / (2^-2 + 2^-3)
  EXPECT_DOUBLE_EQ(luceProbability(3, 2), 1.0 / 3);
  // Equal costs give 0.5 whatever their size, since each cost is weighted as 2^-cost.
  EXPECT_DOUBLE_EQ(luceProbability(7, 7), 0.5);
}

TEST(ForcedChoiceTest, PairsAreWordsAgainstFoilsOfTheirLength) {
  // Two words and two foils of each length 2, 3 and 4.
  TestSet set;
  set.words = {"a/b", "c/d", "e/f/g", "h/i/j", "k/l/m/n", "o/p/q/r"};
  set.foils = {"r/a", "b/c", "d/e/f", "g/h/i", "j/k/l/m", "n/o/p/q"};
  // Each word is paired with every foil of the same syllable count, in word order then foil order:
  // 2 × 2 pairs per length, 12 in all.
  const std::vector<ChoicePair> pairs = choicePairs(set);
  std::vector<std::string> text;
  for (const ChoicePair& pair : pairs) text.push_back(pair.word + " " + pair.foil);
  EXPECT_EQ(text, (std::vector<std::string>{"a/b r/a", "a/b b/c", "c/d r/a", "c/d b/c",
                                            "e/f/g d/e/f", "e/f/g g/h/i", "h/i/j d/e/f",
                                            "h/i/j g/h/i", "k/l/m/n j/k/l/m", "k/l/m/n n/o/p/q",
                                            "o/p/q/r j/k/l/m", "o/p/q/r n/o/p/q"}));
  // pairsTsv writes a word/foil header, then one tab-separated row per pair.
  EXPECT_EQ(pairsTsv({pairs[0], pairs[4]}), "word\tfoil\na/b\tr/a\ne/f/g\td/e/f\n");

  // 30 trials of 12 pairs: two rounds and a half, each round a new order.
  const std::vector<ChoicePair> trials = drawTrials(pairs, 30, 5);
  ASSERT_EQ(trials.size(), 30u);
  std::map<std::string, int> times;
  for (size_t i = 0; i < trials.size(); ++i) {
    const std::string key = trials[i].word + " " + trials[i].foil;
    ++times[key];
    // The first 12 trials show every pair once and the first 24 show every pair twice. The last 6
    // trials come from a third round, so each pair ends with 2 or 3 showings.
    if (i == 11 || i == 23) {
      for (const auto& [pair, count] : times) EXPECT_EQ(count, i == 11 ? 1 : 2) << pair;
      EXPECT_EQ(times.size(), 12u);
    }
  }
  for (const auto& [pair, count] : times) EXPECT_TRUE(count == 2 || count == 3) << pair;
  // The same seed gives the same trials in the same order.
  const std::vector<ChoicePair> again = drawTrials(pairs, 30, 5);
  for (size_t i = 0; i < trials.size(); ++i) EXPECT_EQ(again[i].foil, trials[i].foil);
}

TEST(ExperimentTest, CapacitiesAreTheMeansOrDrawsTruncatedAtOneBit) {
  Model fixed;
  // Without SDs, each capacity is its mean rounded to the nearest whole bit (150.4 gives 150, 24.6
  // gives 25), whatever the seed.
  fixed.memory = 150.4;
  fixed.focus = 24.6;
  for (uint64_t seed : {1, 2, 99}) {
    const LearnerParameters p = learnerCapacities(fixed, seed);
    EXPECT_EQ(p.memory, 150);
    EXPECT_EQ(p.focus, 25);
  }
  Model population;
  population.memory = 150;
  population.memorySd = 40;
  population.focus = 2;
  population.focusSd = 10;  // most draws fall below 1 and are drawn again
  double memory = 0;
  const int n = 2000;
  for (int seed = 1; seed <= n; ++seed) {
    const LearnerParameters p = learnerCapacities(population, static_cast<uint64_t>(seed));
    // No draw is ever below 1, however wide the SD.
    EXPECT_GE(p.memory, 1);
    EXPECT_GE(p.focus, 1);
    // A learner's capacities depend only on the model and the seed.
    EXPECT_EQ(learnerCapacities(population, static_cast<uint64_t>(seed)).memory, p.memory);
    memory += p.memory;
  }
  EXPECT_NEAR(memory / n, 150, 3);  // standard error 40 / sqrt(2000) < 1
  // A fixed learner's label shows its means as given, unrounded. A population's label also shows
  // each SD.
  EXPECT_EQ(modelLabel(fixed), "learner m=150.4 f=24.6");
  EXPECT_EQ(modelLabel(population), "population m=150 sd=40 f=2 sd=10");
  Model tp;
  tp.kind = ModelKind::kTransitional;
  // A TP model's label is "tp" plus its measure; the default measure appears as "ftp" in the
  // tables below.
  tp.measure = TpMeasure::kBackward;
  EXPECT_EQ(modelLabel(tp), "tp btp");
}

// Two words, a/b twice and c/d once: the only order with no repeat is a/b c/d
// a/b, whatever the seed. Rotated by one, b c d a, cut 2 2: the foils b/c (of
// c/d) and d/a (of a/b). Forward TPs: a-b 2/2, c-d 1/1, b-c 1/2, d-a 1/1.
//   one utterance: words 1 and 1, foils b/c 0.5, d/a 1; the pairs (a/b d/a)
//     and (c/d d/a) tie, (a/b b/c) and (c/d b/c) go to the word: 3/4.
//     Advantage: foils cost -(0.5 + 1) / 2, words -1: 0.25.
//   a word an utterance: no pair crosses a boundary, so b/c and d/a are
//     never heard (0): every choice goes to the word, 1; advantage 1.
// Human 90 and 60 against 75 and 100: r = -1 (two points, opposite ways),
// RMSE sqrt((15^2 + 40^2) / 2); learners all alike, so the interval is -1.
const char* kTiny = R"(citation: a tiny language worked by hand
experiments:
  - name: tiny
    varied: words per utterance
    report: percent-correct
    human_source: made up
    design:
      words: [a/b, c/d]
      frequencies: [2, 1]
      foils: shifted-part-words
    conditions:
      - {value: 3, words_per_utterance: 3, human: {n: 10, percent_correct: 90, sem: 2}}
      - {value: 1, words_per_utterance: 1, human: {n: 10, percent_correct: 60, sem: 2}}
)";

TEST(ExperimentTest, TransitionalChoicesOfAHandWorkedLanguage) {
  const std::vector<Experiment> experiments = parseExperiments(kTiny, "tiny.yaml");
  Model tp;
  tp.kind = ModelKind::kTransitional;
  BatteryOptions options;
  // Learner seeds run on from options.seed across conditions: 10 to 12 for the first condition and
  // 13 to 15 for the second.
  options.learners = 3;
  options.seed = 10;
  // keep makes the battery retain each learner's stream and test pairs in battery.kept.
  options.keep = true;
  const Battery battery = runBattery(experiments, {tp}, options);
  // A TP model has no memory, focus or Luce value, so those columns hold NA. The scores and
  // advantages are the hand-worked 0.75/0.25 and 1/1.
  EXPECT_EQ(learnersTsv(battery),
            "model\texperiment\tcondition\tseed\tmemory\tfocus\tscore\tluce\tadvantage\n"
            "tp ftp\ttiny\t3\t10\tNA\tNA\t0.75\tNA\t0.25\n"
            "tp ftp\ttiny\t3\t11\tNA\tNA\t0.75\tNA\t0.25\n"
            "tp ftp\ttiny\t3\t12\tNA\tNA\t0.75\tNA\t0.25\n"
            "tp ftp\ttiny\t1\t13\tNA\tNA\t1\tNA\t1\n"
            "tp ftp\ttiny\t1\t14\tNA\tNA\t1\tNA\t1\n"
            "tp ftp\ttiny\t1\t15\tNA\tNA\t1\tNA\t1\n");
  // Condition means are in percent. The SEM is 0 because the three learners score alike, and t is
  // NA for a percent-correct report.
  EXPECT_EQ(conditionsTsv(battery),
            "model\texperiment\tcondition\tvalue\tlearners\tmeasure\tmodel_mean\tmodel_sem\t"
            "model_t\thuman_n\thuman_mean\thuman_sem\thuman_t\n"
            "tp ftp\ttiny\t3\t3\t3\tpercent_correct\t75\t0\tNA\t10\t90\t2\tNA\n"
            "tp ftp\ttiny\t1\t1\t3\tpercent_correct\t100\t0\tNA\t10\t60\t2\tNA\n");
  ASSERT_EQ(battery.fits.size(), 1u);
  // The interval bounds equal r because every learner gives the same pair of means.
  EXPECT_DOUBLE_EQ(battery.fits[0].r, -1);
  EXPECT_DOUBLE_EQ(battery.fits[0].low, -1);
  EXPECT_DOUBLE_EQ(battery.fits[0].high, -1);
  // The errors are 90 - 75 = 15 and 60 - 100 = -40.
  EXPECT_DOUBLE_EQ(battery.fits[0].rmse, std::sqrt((15.0 * 15 + 40 * 40) / 2));
  ASSERT_EQ(battery.kept.size(), 6u);
  EXPECT_EQ(battery.kept[0].stream, "a/b c/d a/b\n");
  // With one word per utterance, each word of a/b c/d a/b sits on its own line.
  EXPECT_EQ(battery.kept[3].stream, "a/b\nc/d\na/b\n");
  // The pairs come in choicePairs order: for each word, the foils in the order d/a, b/c.
  EXPECT_EQ(battery.kept[0].pairs, "word\tfoil\na/b\td/a\na/b\tb/c\nc/d\td/a\nc/d\tb/c\n");
  // Backward TPs: a-b 2/2, b-c 1/1, c-d 1/1, d-a 1/2; now b/c ties and d/a loses.
  tp.measure = TpMeasure::kBackward;
  // The first learner's score only; its pairs now split as in the forward case, with the roles of
  // the two foils swapped.
  EXPECT_EQ(runBattery(experiments, {tp}, options).learners[0].score, 0.75);
}

// The learner's choices, whatever they are, come from the bits its run gives
// the items; any number of threads gives the same tables.
TEST(ExperimentTest, LearnerTablesDoNotDependOnThreads) {
  std::vector<Experiment> experiments = parseExperiments(kTiny, "tiny.yaml");
  // Raises both conditions to 39 tokens, so every learner hears a longer stream than kTiny's three
  // words.
  experiments[0].conditions[0].design.language.frequencies = {20, 19};
  experiments[0].conditions[1].design.language.frequencies = {20, 19};
  // learner keeps the default fixed capacities. population adds SDs, so its learners differ by
  // seed.
  Model learner, population;
  population.memorySd = 30;
  population.focusSd = 5;
  BatteryOptions options;
  options.learners = 7;
  options.threads = 1;
  const Battery one = runBattery(experiments, {learner, population}, options);
  options.threads = 3;
  // The run is repeated with three threads; every table must match the single-threaded run
  // exactly.
  const Battery three = runBattery(experiments, {learner, population}, options);
  EXPECT_EQ(learnersTsv(one), learnersTsv(three));
  EXPECT_EQ(conditionsTsv(one), conditionsTsv(three));
  EXPECT_EQ(fitTsv(one), fitTsv(three));
  EXPECT_EQ(comparisonTsv(one), comparisonTsv(three));
  // 2 models × 2 conditions × 7 learners.
  ASSERT_EQ(one.learners.size(), 28u);
  for (const LearnerOutcome& o : one.learners) {
    EXPECT_GE(o.score, 0);
    EXPECT_LE(o.score, 1);
    EXPECT_GT(o.luce, 0);
    EXPECT_LT(o.luce, 1);
    // Model 0 is the default fixed learner, whose capacities are always the defaults 150 and 25.
    if (o.model == 0) {
      EXPECT_TRUE(o.memory == 150 && o.focus == 25);
    }
  }
}

TEST(ExperimentFileTest, ReadsDesignsConditionsAndHumanResults) {
  const std::vector<Experiment> experiments = parseExperiments(R"(citation: Somebody (2000)
experiments:
  - name: adults
    title: Sentence length
    varied: words per sentence
    report: percent-correct
    human_source: their data
    design: {word_lengths: [2, 3], inventory: [a, b, c, d, e, f], tokens: 10,
             foils: shifted-part-words}
    conditions:
      - {value: 2, words_per_utterance: 2, human: {n: 12, percent_correct: 91.4, sem: 2.8}}
      - {name: long, word_lengths: [2, 2], tokens: 12, words_per_utterance: 3, stream: sentences,
         human: {n: 9, percent_correct: 60, sem: 1}}
  - name: infants
    report: preference
    citation: Another (1999)
    human_source: a database
    design: {words: [a/b/c, d/e/f], frequencies: [5, 4], foils: part-words}
    conditions:
      - name: part-words
        human: {n: 24, word_mean: 6.77, word_sd: 2.16, foil_mean: 7.6, foil_sd: 2.06, t: 2.4}
)",
                                                               "def.yaml");
  ASSERT_EQ(experiments.size(), 2u);
  const Experiment& adults = experiments[0];
  EXPECT_EQ(adults.citation, "Somebody (2000)");
  EXPECT_EQ(adults.file, "def.yaml");
  ASSERT_EQ(adults.conditions.size(), 2u);
  // A condition with a value and no name is named by that value.
  EXPECT_EQ(adults.conditions[0].name, "2");
  EXPECT_EQ(adults.conditions[0].value, 2);
  // words_per_utterance is stored as the language's boundaryEvery.
  EXPECT_EQ(adults.conditions[0].design.language.boundaryEvery, 2);
  EXPECT_EQ(adults.conditions[0].design.language.wordLengths, (std::vector<int>{2, 3}));
  // A language built from word_lengths, an inventory and tokens is balanced. One given by explicit
  // frequencies is not (see the infants below).
  EXPECT_TRUE(adults.conditions[0].design.language.balanced);
  EXPECT_EQ(adults.conditions[0].human.percent, 91.4);
  EXPECT_EQ(adults.conditions[1].name, "long");
  // A condition with a name but no value has a NaN value.
  EXPECT_TRUE(std::isnan(adults.conditions[1].value));
  // The condition's tokens (12) override the design's 10.
  EXPECT_EQ(adults.conditions[1].design.language.tokens, 12);
  EXPECT_EQ(adults.conditions[1].design.language.boundaryEvery, 3);
  // stream defaults to continuous when it is not given.
  EXPECT_EQ(adults.conditions[0].design.language.stream, StreamRule::kContinuous);
  EXPECT_EQ(adults.conditions[1].design.language.stream, StreamRule::kSentences);
  const Experiment& infants = experiments[1];
  EXPECT_EQ(infants.report, Report::kPreference);
  // An experiment's own citation overrides the file's.
  EXPECT_EQ(infants.citation, "Another (1999)");
  EXPECT_EQ(infants.conditions[0].design.language.frequencies, (std::vector<long>{5, 4}));
  EXPECT_FALSE(infants.conditions[0].design.language.balanced);
  EXPECT_EQ(infants.conditions[0].design.foils, Foils::kPartWords);
  EXPECT_EQ(infants.conditions[0].human.foilMean, 7.6);
  EXPECT_EQ(infants.conditions[0].human.t, 2.4);

  // Every condition of a preference experiment has its t in the comparison.
  std::vector<Experiment> two = {infants};
  // Duplicates the condition under a new name, so the comparison table needs one t column per
  // condition.
  two[0].conditions.push_back(two[0].conditions[0]);
  two[0].conditions[1].name = "again";
  Model tp;
  tp.kind = ModelKind::kTransitional;
  BatteryOptions options;
  options.learners = 2;
  const std::string header = comparisonTsv(runBattery(two, {tp}, options));
  // Each t column is named experiment.condition_t, after the mean r and RMSE columns.
  EXPECT_EQ(header.substr(0, header.find('\n')),
            "model\tmean_r\tmean_rmse\tinfants.part-words_t\tinfants.again_t");
}

TEST(ExperimentFileTest, ErrorsNameTheFileTheLineAndTheKey) {
  const std::string head =
      "citation: c\nexperiments:\n  - name: e\n    report: percent-correct\n"
      "    human_source: h\n    design: {words: [a/b, c/d], tokens: 4}\n    conditions:\n";
  const std::string human = "human: {n: 1, percent_correct: 50, sem: 1}";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + "      - {value: 1, tokenz: 3, " + human + "}\n",
       "d.yaml:8: tokenz: unknown key in a condition"},
      {head + "      - {value: 1, tokens: many, " + human + "}\n",
       "d.yaml:8: tokens: expected a whole number of at least 1, not \"many\""},
      {head + "      - {value: 1, tokens: 0, " + human + "}\n",
       "d.yaml:8: tokens: expected a whole number of at least 1, not \"0\""},
      {head + "      - {value: 1, foils: words, " + human + "}\n",
       "d.yaml:8: foils: expected part-words, non-words, shifted-part-words or "
       "matched-part-words, not \"words\""},
      {head + "      - {value: 1}\n", "d.yaml:8: human: missing"},
      {head + "      - {value: 1, human: {n: 1, percent_correct: 50}}\n", "d.yaml:8: sem: missing"},
      {head + "      - {" + human + "}\n", "d.yaml:8: name: give a name or a value"},
      {head + "      - {value: 1, words: [a/b, c], foils: part-words, " + human + "}\n",
       "d.yaml:8: the design cannot be built: part-words need words of one length"},
      {head + "      - {value: 1, frequencies: [9, 1], " + human + "}\n",
       "d.yaml:8: the design cannot be built: counts 9,1 cannot be ordered with no word twice in "
       "a row (see --allow-repeats)"},
      {head + "      - {value: 1, stream: sentence, " + human + "}\n",
       "d.yaml:8: stream: expected continuous or sentences, not \"sentence\""},
      {head + "      - {value: 1, stream: sentences, " + human + "}\n",
       "d.yaml:8: stream: sentences need words_per_utterance, the words of a sentence"},
      {head +
           "      - {value: 1, stream: sentences, words_per_utterance: 2, frequencies: [2, 2], " +
           human + "}\n",
       "d.yaml:8: stream: sentences share the tokens evenly: give tokens, not frequencies or "
       "rare_apart"},
      {head + "      - {value: 1, stream: sentences, words_per_utterance: 8, " + human + "}\n",
       "d.yaml:8: the design cannot be built: 4 tokens fill no sentence of 8 words"},
      {head + "      - {value: 1, " + human + "}\n      - {value: 1.0, " + human + "}\n",
       "d.yaml:9: name: condition \"1\" given twice"},
      {head + "      - {name: a b, " + human + "}\n",
       "d.yaml:8: name: use letters, digits, '.', '_' and '-' only, not \"a b\""},
      {"citation: c\nexperiments: []\n", "d.yaml:2: experiments: expected a non-empty list"},
      {"experiments: [{name: e}]\n", "d.yaml:1: citation: missing"},
      {"citation: [c\n", "d.yaml:2: not YAML: end of sequence flow not found"},
      {"citation: c\nexperiments:\n  - name: e\n    human_source: h\n    report: percent\n",
       "d.yaml:5: report: expected percent-correct or preference, not \"percent\""},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseExperiments(text, "d.yaml");
      ADD_FAILURE() << "accepted:\n" << text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), message) << text;
    }
  }
  try {
    // Capacities below one bit are refused when the models are read, not only clamped when drawn.
    parseModels("models:\n  - {model: learner, memory: 0.5}\n", "m.yaml");
    ADD_FAILURE() << "memory below 1 bit";
  } catch (const InputError& e) {
    EXPECT_EQ(std::string(e.what()), "m.yaml:2: memory and focus must be at least 1 bit");
  }
  // A label replaces the generated one. measure mi gives "tp mi". A memory_sd alone makes a
  // population, with default means 150 and 25 and a focus SD of 0.
  const std::vector<Model> models = parseModels(
      "models:\n  - {label: best, memory: 300, focus: 40}\n  - {model: tp, measure: mi}\n"
      "  - {memory_sd: 50}\n",
      "m.yaml");
  ASSERT_EQ(models.size(), 3u);
  EXPECT_EQ(modelLabel(models[0]), "best");
  EXPECT_EQ(models[0].memory, 300);
  EXPECT_EQ(modelLabel(models[1]), "tp mi");
  EXPECT_EQ(modelLabel(models[2]), "population m=150 sd=50 f=25 sd=0");
}

// The shipped definitions: Frank et al. (2010)'s designs as the authors'
// generator made them, the infants' as one continuous stream.
TEST(ShippedDefinitionsTest, NameTheirStreamRules) {
  // Each shipped file uses one stream rule for every condition of every experiment in it.
  for (const auto& [file, rule] : std::vector<std::pair<std::string, StreamRule>>{
           {"frank2010.yaml", StreamRule::kSentences},
           {"saffran1996.yaml", StreamRule::kContinuous},
           {"aslin1998.yaml", StreamRule::kContinuous}}) {
    for (const Experiment& experiment :
         readExperiments(std::string(SYLLEX_EXPERIMENTS) + "/" + file)) {
      for (const Condition& condition : experiment.conditions) {
        EXPECT_EQ(condition.design.language.stream, rule)
            << experiment.name << " " << condition.name;
      }
    }
  }
}

// Every human mean, SEM and n of frank2010.yaml recomputed from the
// participant table beside it: the mean and sample SEM of the kept
// participants' proportions correct, in percent to one decimal; kept is the
// 2-SD rule (more than 2 sample SDs below the condition's mean: out).
TEST(ShippedDefinitionsTest, FrankHumanResultsComeFromTheParticipants) {
  std::ifstream in(std::string(SYLLEX_EXPERIMENTS) + "/frank2010_participants.tsv");
  ASSERT_TRUE(in) << "frank2010_participants.tsv";
  std::string line;
  std::getline(in, line);
  // The header fixes the column order that the reads below rely on.
  ASSERT_EQ(line,
            "experiment\tcondition\tparticipant\ttrials\tcorrect\ttrials_2syl\tcorrect_2syl\t"
            "trials_3syl\tcorrect_3syl\ttrials_4syl\tcorrect_4syl\tkept");
  // share is correct / trials for one participant, and kept is that participant's flag from the
  // table.
  struct Participant {
    double share;
    bool kept;
  };
  std::map<std::string, std::vector<Participant>> byCondition;  // "E1 3"
  long rows = 0, keptTrials = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string experiment, condition;
    // byLength takes the six columns from trials_2syl to correct_4syl, alternating trials and
    // correct.
    long participant, trials, correct, byLength[6], kept;
    fields >> experiment >> condition >> participant >> trials >> correct;
    for (long& value : byLength) fields >> value;
    fields >> kept;
    // The stream must have read every field and have nothing after kept, so a short or long row
    // fails here.
    ASSERT_TRUE(fields && fields.eof()) << line;
    ASSERT_TRUE(trials > 0 && correct >= 0 && correct <= trials && (kept == 0 || kept == 1))
        << line;
    // For each length k, byLength[2k+1] holds correct answers and byLength[2k] holds trials, so
    // correct may not exceed trials.
    for (int k = 0; k < 3; ++k) ASSERT_LE(byLength[2 * k + 1], byLength[2 * k]) << line;
    byCondition[experiment + " " + condition].push_back(
        {static_cast<double>(correct) / static_cast<double>(trials), kept == 1});
    ++rows;
    // kept is 0 or 1, so this sums the trials of kept participants only.
    keptTrials += kept * trials;
  }
  EXPECT_EQ(rows, 243);
  EXPECT_EQ(keptTrials, 7133);
  // Returns the mean and the sample SD, which divides by n - 1.
  auto meanAndSd = [](const std::vector<double>& xs) {
    double sum = 0, squares = 0;
    for (double x : xs) sum += x;
    const double mean = sum / static_cast<double>(xs.size());
    for (double x : xs) squares += (x - mean) * (x - mean);
    return std::make_pair(mean, std::sqrt(squares / static_cast<double>(xs.size() - 1)));
  };
  size_t conditions = 0;
  for (const Experiment& experiment :
       readExperiments(std::string(SYLLEX_EXPERIMENTS) + "/frank2010.yaml")) {
    const std::string prefix = "frank2010_";
    // Every experiment name starts with "frank2010_". The key drops that prefix, so frank2010_E1
    // with condition 3 gives "E1 3".
    ASSERT_EQ(experiment.name.substr(0, prefix.size()), prefix);
    for (const Condition& condition : experiment.conditions) {
      const std::string key = experiment.name.substr(prefix.size()) + " " + condition.name;
      ASSERT_TRUE(byCondition.count(key)) << key;
      std::vector<double> all, kept;
      for (const Participant& p : byCondition[key]) {
        all.push_back(p.share);
        if (p.kept) kept.push_back(p.share);
      }
      const auto [allMean, allSd] = meanAndSd(all);
      for (const Participant& p : byCondition[key]) {
        // A participant is kept exactly when their share is at most 2 SDs of the whole condition
        // below its mean.
        EXPECT_EQ(p.kept, p.share >= allMean - 2 * allSd) << key << ": the 2-SD rule";
      }
      const auto [mean, sd] = meanAndSd(kept);
      EXPECT_EQ(condition.human.n, static_cast<long>(kept.size())) << key;
      // The 0.05 tolerance (plus a little slack for rounding) accepts values rounded to one
      // decimal in percent.
      EXPECT_NEAR(condition.human.percent, 100 * mean, 0.05 + 1e-9) << key;
      EXPECT_NEAR(condition.human.sem, 100 * sd / std::sqrt(kept.size()), 0.05 + 1e-9) << key;
      ++conditions;
    }
  }
  // Every definition's key was found in the table, so equal counts mean no table condition lacks a
  // definition.
  EXPECT_EQ(conditions, byCondition.size()) << "a condition of the table without a definition";
}

}  // namespace
