// The models the battery compares, and the one reader of their descriptions.
//
// A model is the learner at given capacities; a population of learners, each
// drawing its memory and focus from normal distributions of given means and
// standard deviations (truncated to [1, kMaxCapacity] bits: a draw outside is
// drawn again; rounded to whole bits); transitional probabilities scoring
// each item from its pairs (transitional.h), optionally trained on a fraction
// of the condition's tokens; or PARSER (parser.h) at given parameters.
//
// A description is a list of keys with their values as text, each with
// where it came from: a models file's mapping (file and line), the command's
// options, or a Python dict. readModel alone decides what they mean, so the
// three give the same model or the same refusal:
//
//   key                  models    value
//   label                all       the name in the tables: no tab or line end;
//                                  default modelLabel's
//   model                all       learner (default), tp or parser
//   memory, focus        learner   capacities in bits, their means for a
//                                  population: 1 to kMaxCapacity (default
//                                  model/parameters.h's)
//   memory_sd, focus_sd  learner   standard deviations: 0 (default) to
//                                  kMaxCapacity, so that a draw lands in range
//                                  at least a third of the time
//   measure              tp        ftp (default), btp or mi
//   score                tp        mean (default) or product (not for mi)
//   smoothing            tp        lambda >= 0: the smoothed forward TP (ftp)
//   data_fraction        tp        in (0, 1], default 1: trained on the same
//                                  design cut to round(fraction x tokens)
//   smallest_percept, largest_percept, threshold, new_unit_weight, gain,
//   forgetting, interference
//                        parser    PARSER's parameters (ParserParameters'
//                                  defaults and ranges)
//   searched_parameters  all       parameters searched outside the battery (a
//                                  grid of capacities), counted in AIC and
//                                  BIC; 0 (default) or more
//
// Numbers are decimal (1.5, 2e3); inf, nan, hexadecimal and blanks are
// refused; whole numbers (percept sizes, searched_parameters) are read by
// the library's one reader of them (parseDecimal), from 0 to 2^31 - 1.
// kMaxCapacity is the engine's (formats/parameters.h).
// A key given twice, a key unknown, and a key of another kind of model
// (memory for tp, measure for a learner) are refused.
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_MODELS_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_MODELS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "model/parameters.h"
#include "research/core/choices.h"
#include "research/formats/parameters.h"
#include "research/references/parser.h"
#include "research/references/transitional.h"

enum class ModelKind { kLearner, kTransitional, kParser };
template <>
inline const ChoiceTable<ModelKind> kChoices<ModelKind> = {{ModelKind::kLearner, "learner"},
                                                           {ModelKind::kTransitional, "tp"},
                                                           {ModelKind::kParser, "parser"}};

struct Model {
  std::string label;  // empty: modelLabel's
  ModelKind kind = ModelKind::kLearner;
  double memory = kDefaultMemory, focus = kDefaultFocus;  // capacities, or their means
  double memorySd = 0, focusSd = 0;                       // a population when either is above 0
  TpScoring tp;
  double dataFraction = 1;  // tp
  ParserParameters parser;
  int searchedParameters = 0;
};

// "learner m=150 f=25", "population m=150 sd=40 f=25 sd=5", "tp ftp",
// "tp ftp product smoothing=32 data=0.04", "parser", "parser forgetting=0.01".
std::string modelLabel(const Model& model);
// learner, population, tp or parser: the kind column of the tables.
std::string modelKindName(const Model& model);

// The keys of a description, in the order of the table above.
struct ModelKeyInfo {
  const char* key;
  std::vector<ModelKind> kinds;  // empty: every kind
  const char* type;              // for help: TEXT, BITS, NUMBER, INT
  std::string help;
};
const std::vector<ModelKeyInfo>& modelKeys();

// One key of a description.
struct ModelKey {
  std::string key;     // a key of modelKeys()
  std::string value;   // its text
  std::string origin;  // the key as its user wrote it, for messages: memory, --memory
  std::string file;    // the models file; empty for an option or a Python argument
  int line = 0;        // its line in the file
};

// The model the keys describe. Throws, naming the key's origin: InputError
// (file, line, "origin: ...") for a key from a file, UsageError ("origin:
// ...") else.
Model readModel(const std::vector<ModelKey>& keys);

// Throws UsageError naming the first value out of its range (a model built
// in code rather than read).
void checkModel(const Model& model);

// Throws UsageError when two models have one label (modelLabel's).
void checkModelLabels(const std::vector<Model>& models);

// A models file: "models:" and a list of mappings of the keys above. One YAML
// document; a key twice in a mapping is refused. Throws InputError naming
// the file, the line and the key.
std::vector<Model> parseModels(const std::string& text, const std::string& name);
std::vector<Model> readModels(const std::string& path);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_MODELS_H_
