/*
 * Tests how model settings are read: readModel takes key/value lists spelled as command options,
 * and parseModels takes YAML text holding a list of models. Every refusal names the key as its
 * user wrote it. An option refusal shows --memory-sd, while a file refusal shows memory and is
 * prefixed by the file and line. The tests also check labels, defaults and the kind of model that
 * each key is allowed for. Models built directly in code go through the same checks, in checkModel
 * and checkModelLabels.
 */
#include "research/experiments/models.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys as options give them: "memory=3e9" is --memory 3e9.
std::vector<ModelKey> options(const std::vector<std::string>& pairs) {
  std::vector<ModelKey> keys;
  for (const std::string& pair : pairs) {
    // If a pair has no '=', equals is npos and npos + 1 wraps to 0, so the key and the value would
    // both be the whole pair.
    const size_t equals = pair.find('=');
    std::string key = pair.substr(0, equals), option = "--" + key;
    // Only the option spelling swaps underscores for dashes: memory_sd keeps its key but is
    // reported as --memory-sd.
    for (char& c : option) c = c == '_' ? '-' : c;
    // The last two ModelKey fields are left as an empty string and 0.
    keys.push_back({key, pair.substr(equals + 1), option, "", 0});
  }
  return keys;
}

// Returns "accepted" when readModel throws nothing, so a case that ought to be refused fails with
// a readable mismatch instead of an uncaught exception.
std::string refusal(const std::vector<std::string>& pairs) {
  try {
    readModel(options(pairs));
    return "accepted";
  } catch (const UsageError& e) {
    return e.what();
  }
}

// Every value is checked where it is read, whatever its origin: capacities
// that would not fit the engine's ints (they used to wrap or become 0),
// numbers that are not decimal, keys of another kind of model.
TEST(ModelsTest, RefusalsNameTheKeyAsItsUserWroteIt) {
  // 2147483647 is the largest 32-bit int. 3e9 is printed back as 3000000000, and 1e20 as 1e+20.
  const std::string capacity = "a capacity must lie between 1 and 2147483647 bits, not ";
  // Each case lists keys in the order given and the whole expected message. Keys that belong to
  // another kind are judged against the model named by model=, or against learner when it is
  // absent.
  const struct {
    std::vector<std::string> keys;
    std::string message;
  } cases[] = {
      {{"memory=3e9"}, "--memory: " + capacity + "3000000000"},
      {{"memory=1e20"}, "--memory: " + capacity + "1e+20"},
      {{"memory=inf"}, "--memory: expected a finite decimal number, not \"inf\""},
      {{"focus=nan"}, "--focus: expected a finite decimal number, not \"nan\""},
      {{"memory=0x20"}, "--memory: expected a finite decimal number, not \"0x20\""},
      {{"memory=1e999"}, "--memory: expected a finite decimal number, not \"1e999\""},
      {{"memory= 150"}, "--memory: expected a finite decimal number, not \" 150\""},
      {{"memory=0.5"}, "--memory: " + capacity + "0.5"},
      {{"memory_sd=-1"},
       "--memory-sd: a standard deviation must lie between 0 and 2147483647 bits, not -1"},
      {{"focus_sd=3e9"},
       "--focus-sd: a standard deviation must lie between 0 and 2147483647 bits, not 3000000000"},
      {{"model=tp", "memory=-5"}, "--memory: for learner models only, not tp"},
      {{"measure=mi"}, "--measure: for tp models only, not learner"},
      {{"model=parser", "measure=ftp"}, "--measure: for tp models only, not parser"},
      {{"gain=1"}, "--gain: for parser models only, not learner"},
      {{"model=tpp"},
       "--model: expected learner, tp or parser, not \"tpp\" (did you mean \"tp\"?)"},
      {{"model=tp", "measure=pmi"},
       "--measure: expected ftp, btp or mi, not \"pmi\" (did you mean \"mi\"?)"},
      {{"model=tp", "score=sum"}, "--score: expected mean or product, not \"sum\""},
      {{"model=tp", "measure=mi", "score=product"},
       "--score: the product of mutual informations, which may be negative, is no score: mi "
       "takes the mean"},
      {{"model=tp", "measure=btp", "smoothing=1"},
       "--smoothing: smoothing is of the forward TP (ftp), not btp"},
      {{"model=tp", "smoothing=-1"},
       "--smoothing: smoothing must be a finite number of at least 0, not -1"},
      {{"model=tp", "data_fraction=0"}, "--data-fraction: must lie in (0, 1], not 0"},
      {{"model=tp", "data_fraction=1.5"}, "--data-fraction: must lie in (0, 1], not 1.5"},
      {{"model=parser", "forgetting=-0.1"},
       "--forgetting: PARSER: the forgetting must be 0 or from 1e-290 to 1e290"},
      {{"model=parser", "smallest_percept=0"},
       "--smallest-percept: PARSER: the percept sizes must be at least 1, the largest no "
       "smaller than the smallest"},
      {{"model=parser", "smallest_percept=4"},
       "--smallest-percept: PARSER: the percept sizes must be at least 1, the largest no "
       "smaller than the smallest"},
      {{"model=parser", "largest_percept=3000000000"},
       "--largest-percept: 3000000000 is out of range: it must lie between 0 and 2147483647"},
      {{"model=parser", "smallest_percept=0x2"},
       "--smallest-percept: \"0x2\" is not a decimal integer"},
      {{"model=parser", "threshold=1.5e400"},
       "--threshold: expected a finite decimal number, not \"1.5e400\""},
      {{"label=a\tb"}, "--label: a tab or a line end would split the tables' rows"},
      {{"label=a\nb"}, "--label: a tab or a line end would split the tables' rows"},
      {{"label="}, "--label: empty"},
      {{"searched_parameters=-1"},
       "--searched-parameters: -1 is out of range: it must lie between 0 and 2147483647"},
      {{"memroy=150"}, "--memroy: unknown key of a model (did you mean \"memory\"?)"},
      {{"colour=red"}, "--colour: unknown key of a model"},
      {{"model=paser"},
       "--model: expected learner, tp or parser, not \"paser\" (did you mean "
       "\"parser\"?)"},
      {{"memory=150", "memory=160"}, "--memory: given twice (also as --memory)"},
  };
  // The first key is streamed into the failure report so the failing case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.keys), c.message) << c.keys[0];
}

TEST(ModelsTest, ValuesAreReadWhateverTheirOrigin) {
  // The bounds themselves are accepted: capacity 2147483647 and a standard deviation of
  // 2147483647. Once focus_sd is given, the kind is named population.
  const Model learner = readModel(options({"memory=2147483647", "focus=1", "focus_sd=2147483647"}));
  EXPECT_EQ(learner.memory, 2147483647.0);
  EXPECT_EQ(learner.focusSd, 2147483647.0);
  EXPECT_EQ(modelKindName(learner), "population");
  // An empty list gives a learner with the default memory and focus.
  const Model defaults = readModel({});
  EXPECT_EQ(defaults.kind, ModelKind::kLearner);
  EXPECT_EQ(defaults.memory, kDefaultMemory);
  EXPECT_EQ(defaults.focus, kDefaultFocus);
  // The label shows the default measure ftp together with the given score, smoothing and fraction,
  // but not searched_parameters.
  const Model tp = readModel(options({"model=tp", "score=product", "smoothing=32",
                                      "data_fraction=0.04", "searched_parameters=2"}));
  EXPECT_EQ(modelLabel(tp), "tp ftp product smoothing=32 data=0.04");
  EXPECT_EQ(tp.searchedParameters, 2);
  const Model parser = readModel(options({"model=parser", "smallest_percept=2", "largest_percept=2",
                                          "forgetting=0", "interference=1e-5"}));
  EXPECT_EQ(parser.parser.smallestPercept, 2);
  EXPECT_EQ(parser.parser.forgetting, 0);
  EXPECT_EQ(modelLabel(parser),
            "parser smallest_percept=2 largest_percept=2 forgetting=0 "
            "interference=1e-05");
}

// A models file's refusals name the file, the line and the key; so does one
// of two models sharing a label.
TEST(ModelsTest, FileRefusalsNameTheFileAndTheLine) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"models:\n  - {memory: 3e9}\n",
       "m.yaml:2: memory: a capacity must lie between 1 and 2147483647 bits, not 3000000000"},
      {"models:\n  - {model: tp,\n     memory: 5}\n",
       "m.yaml:3: memory: for learner models only, not tp"},
      {"models:\n  - {model: learner, measure: mi}\n",
       "m.yaml:2: measure: for tp models only, not learner"},
      {"models:\n  - {memory: 100, memory: 120}\n",
       "m.yaml:2: memory: given twice (also as memory)"},
      {"models:\n  - {memory: [true]}\n", "m.yaml:2: memory: expected a single value"},
      {"models:\n  - {memory: true}\n",
       "m.yaml:2: memory: expected a finite decimal number, not \"true\""},
      {"models:\n  - {label: x}\n  - {label: x, memory: 100}\n",
       "m.yaml:3: two models are labelled \"x\": give each its own label"},
      {"models:\n  - {}\n  - {memory: 150}\n",
       "m.yaml:3: two models are labelled \"learner m=150 f=25\": give each its own label"},
      {"models: []\n", "m.yaml:1: models: expected a non-empty list"},
      {"model: [learner]\n", "m.yaml:1: expected one key, models, holding a list of models"},
      {"models:\n  - {}\n---\nmodels:\n  - {}\n",
       "m.yaml:3: a second YAML document (after ---): give one a file"},
      {"models: [{memory: 1\n", "m.yaml:2: not YAML: end of map flow not found"},
  };
  // Only InputError is caught; an accepted text is reported along with the text itself.
  for (const auto& c : cases) {
    try {
      parseModels(c.text, "m.yaml");
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
  // The second model gives only its kind and measure, and its label is just "tp mi". The third
  // gives memory_sd, which makes it a population labelled with both standard deviations.
  const std::vector<Model> models = parseModels(
      "models:\n  - {label: best, memory: 300, focus: 40}\n  - {model: tp, measure: mi}\n"
      "  - {memory_sd: 50}\n  - {model: parser}\n",
      "m.yaml");
  ASSERT_EQ(models.size(), 4u);
  EXPECT_EQ(modelLabel(models[0]), "best");
  EXPECT_EQ(models[0].memory, 300);
  EXPECT_EQ(modelLabel(models[1]), "tp mi");
  EXPECT_EQ(modelLabel(models[2]), "population m=150 sd=50 f=25 sd=0");
  EXPECT_EQ(modelLabel(models[3]), "parser");
}

// Models built in code are checked by the same rules.
TEST(ModelsTest, ModelsBuiltInCodeAreChecked) {
  // memory 1e20 is over the capacity bound, so it is refused here as it is from options.
  Model model;
  model.memory = 1e20;
  EXPECT_THROW(checkModel(model), UsageError);
  model = Model();
  model.label = "a\tb";
  EXPECT_THROW(checkModel(model), UsageError);
  // Two default models get the same label, so checkModelLabels refuses them even though each one
  // passes checkModel alone.
  EXPECT_THROW(checkModelLabels({Model(), Model()}), UsageError);
  EXPECT_NO_THROW(checkModel(Model()));
}

}  // namespace
