/*
 * Turns model descriptions, which are lists of keys with their values as text and where each came
 * from, into Model values, then checks and names them. parseModels loads one YAML document and
 * makes a ModelKey, with file and line, from each entry of each mapping under models. It hands
 * each model's keys to readModel. readModel refuses unknown and repeated keys and reads the kind
 * first, so that each other key can be checked against it. It converts the values with realOf,
 * wholeOf and choiceOf, then asks firstFault for a value out of range and reports it through
 * refuse under the key's origin. checkModel runs the same firstFault on models built in code, and
 * modelLabel gives the default labels, which must differ across a list.
 */
#include "research/experiments/models.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "research/core/input.h"
#include "research/core/numbers.h"
#include "research/experiments/yaml_file.h"

namespace {

// Prints with %g, at most six significant digits: 150 gives "150", 0.04 gives "0.04" and 1234567
// gives "1.23457e+06". It is used for labels and help texts, while fault messages use exactNumber.
std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A key's fault, before it is told with its origin.
struct Fault {
  // key is the description's key, such as "memory", not its origin: readModel maps it back to the
  // key as given, and checkModel prints it as it stands.
  std::string key, message;
};

// Every PARSER key, its field, and how it reads.
struct ParserField {
  // In each entry of kParserFields exactly one of the two member pointers is set: whole for the
  // two percept sizes, real for the rest.
  const char* key;
  double ParserParameters::*real;
  int ParserParameters::*whole;
};
// Order matters here: firstFault tries the fields in this order, so the earliest failing field is
// the one reported, and modelLabel appends changed values in this order.
const ParserField kParserFields[] = {
    {"smallest_percept", nullptr, &ParserParameters::smallestPercept},
    {"largest_percept", nullptr, &ParserParameters::largestPercept},
    {"threshold", &ParserParameters::threshold, nullptr},
    {"new_unit_weight", &ParserParameters::newUnitWeight, nullptr},
    {"gain", &ParserParameters::gain, nullptr},
    {"forgetting", &ParserParameters::forgetting, nullptr},
    {"interference", &ParserParameters::interference, nullptr}};

// The first fault of a model's values, by the key that holds it (given
// keys are tried in order when a fault involves two).
bool firstFault(const Model& model, Fault* fault) {
  // Stores the fault and returns true, so each "return fail(...)" ends the search with a fault.
  const auto fail = [&](const std::string& key, const std::string& message) {
    *fault = {key, message};
    return true;
  };
  for (char c : model.label) {
    if (c == '\t' || c == '\n' || c == '\r') {
      return fail("label", "a tab or a line end would split the tables' rows");
    }
  }
  // Checked for every kind. wholeOf already keeps read values at 0 or more, so this matters for
  // models built in code.
  if (model.searchedParameters < 0) return fail("searched_parameters", "must be 0 or more");
  switch (model.kind) {
    case ModelKind::kLearner: {
      const std::pair<const char*, double> means[] = {{"memory", model.memory},
                                                      {"focus", model.focus}};
      for (const auto& [key, value] : means) {
        // The range is written negated so that NaN, for which both comparisons are false, is
        // refused as well: memory 0.5 fails as "between 1 and ... bits, not 0.5".
        if (!(value >= 1 && value <= static_cast<double>(kMaxCapacity))) {
          return fail(key, "a capacity must lie between 1 and " +
                               exactNumber(static_cast<double>(kMaxCapacity)) + " bits, not " +
                               exactNumber(value));
        }
      }
      const std::pair<const char*, double> sds[] = {{"memory_sd", model.memorySd},
                                                    {"focus_sd", model.focusSd}};
      for (const auto& [key, value] : sds) {
        if (!(value >= 0 && value <= static_cast<double>(kMaxCapacity))) {
          return fail(key, "a standard deviation must lie between 0 and " +
                               exactNumber(static_cast<double>(kMaxCapacity)) + " bits, not " +
                               exactNumber(value));
        }
      }
      return false;
    }
    case ModelKind::kTransitional: {
      // Same negated form, so NaN fails too: 0 and 1.5 are refused, while 1 and 0.04 pass.
      if (!(model.dataFraction > 0 && model.dataFraction <= 1)) {
        return fail("data_fraction", "must lie in (0, 1], not " + exactNumber(model.dataFraction));
      }
      // checkTpScoring's message is kept as it is. Only the key it is put on is chosen here:
      // smoothing whenever smoothing is set, score otherwise.
      try {
        checkTpScoring(model.tp);
      } catch (const UsageError& e) {
        if (model.tp.smoothed && model.tp.measure != TpMeasure::kForward) {
          return fail("smoothing", e.what());
        }
        return fail(model.tp.smoothed ? "smoothing" : "score", e.what());
      }
      return false;
    }
    case ModelKind::kParser: {
      // Each parameter alone among the defaults, so that the fault is its.
      for (const ParserField& field : kParserFields) {
        // Each field is copied alone into a default-constructed ParserParameters, so any fault
        // found there is that field's own.
        ParserParameters one;
        if (field.real) one.*field.real = model.parser.*field.real;
        if (field.whole) {
          one.*field.whole = model.parser.*field.whole;
          // Moving one percept size could carry it past the default other one, so the other
          // follows it. For example, smallest_percept 9 raises a smaller default largest_percept
          // to 9, keeping the pair ordered so that only the given value is judged.
          if (field.whole == &ParserParameters::smallestPercept) {
            one.largestPercept = std::max(one.largestPercept, one.smallestPercept);
          } else {
            one.smallestPercept = std::min(one.smallestPercept, one.largestPercept);
          }
        }
        try {
          checkParserParameters(one);
        } catch (const UsageError& e) {
          return fail(field.key, e.what());
        }
      }
      // Values that pass alone can still fail together. Such a fault is put on largest_percept,
      // and readModel falls back to smallest_percept's origin when largest_percept was not given.
      try {
        checkParserParameters(model.parser);
      } catch (const UsageError& e) {
        return fail("largest_percept", e.what());
      }
      return false;
    }
  }
  // Every case returns, so this is reached only by a kind value outside the enumeration.
  return false;
}

// A linear search of modelKeys(); it gives null for a key not listed there.
const ModelKeyInfo* keyInfo(const std::string& key) {
  for (const ModelKeyInfo& info : modelKeys()) {
    if (key == info.key) return &info;
  }
  return nullptr;
}

// A key from a file throws InputError with its file and line; a key from an option or a Python
// argument throws UsageError. Either message starts with the origin, e.g. "--memory: ...".
[[noreturn]] void refuse(const ModelKey& key, const std::string& message) {
  if (!key.file.empty()) throw InputError(key.file, key.line, key.origin + ": " + message);
  throw UsageError(key.origin + ": " + message);
}

// The allowed characters exclude blanks and letters other than e, so " 1" and "0x10" are refused
// before strtod. Text made only of allowed characters but not one number, like "1-2" or "-", stops
// end short of the terminator and is refused too. So is "1e999", whose overflow sets ERANGE.
double realOf(const ModelKey& key) {
  const std::string& text = key.value;
  // Decimal only: strtod would also read hexadecimal, inf and nan.
  const bool plain =
      !text.empty() && text.find_first_not_of("0123456789+-.eE") == std::string::npos;
  char* end = nullptr;
  // strtod sets errno only on failure, so it is cleared first; a stale ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  const double value = plain ? std::strtod(text.c_str(), &end) : 0;
  if (!plain || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
    refuse(key, "expected a finite decimal number, not \"" + text + "\"");
  }
  return value;
}

// parseDecimal keeps the value between 0 and INT_MAX, so the cast cannot overflow. Its UsageError
// becomes InputError with the key's file and line when the key came from a file, and passes
// unchanged otherwise.
int wholeOf(const ModelKey& key) {
  try {
    return static_cast<int>(parseDecimal(key.value, key.origin, 0, INT_MAX));
  } catch (const UsageError& e) {
    if (!key.file.empty()) throw InputError(key.file, key.line, e.what());
    throw;
  }
}

// When the value is none of E's choice names, the message lists them and adds didYouMean's
// suggestion for the value.
template <typename E>
E choiceOf(const ModelKey& key) {
  E value;
  if (!parseChoice(key.value, &value)) {
    refuse(key, "expected " + listedChoices<E>() + ", not \"" + key.value + "\"" +
                    didYouMean(key.value, choiceNames<E>()));
  }
  return value;
}

// The kinds a key belongs to, as one listed phrase, for the "for ... models only" refusal.
std::string kindsOf(const ModelKeyInfo& info) {
  std::vector<std::string> names;
  for (ModelKind kind : info.kinds) names.push_back(choiceName(kind));
  return listedChoices(names);
}

}  // namespace

// A learner with either standard deviation above 0 counts as a population; any other model gets
// its kind's choice name.
std::string modelKindName(const Model& model) {
  if (model.kind == ModelKind::kLearner && (model.memorySd > 0 || model.focusSd > 0)) {
    return "population";
  }
  return choiceName(model.kind);
}

// A label given in the description wins. Otherwise the label is built from the values, so two
// models with the same values get the same label.
std::string modelLabel(const Model& model) {
  if (!model.label.empty()) return model.label;
  switch (model.kind) {
    case ModelKind::kTransitional: {
      std::string label = "tp " + tpScoringName(model.tp);
      // A data fraction of 1 adds nothing; 0.04 appends " data=0.04".
      if (model.dataFraction != 1) label += " data=" + shortNumber(model.dataFraction);
      return label;
    }
    case ModelKind::kParser: {
      std::string label = "parser";
      const ParserParameters defaults;
      // Only values that differ from a default-constructed ParserParameters are named, so a parser
      // at defaults is just "parser". shortNumber keeps six digits, so values that differ only
      // beyond them give equal labels, which checkModelLabels and parseModels refuse.
      for (const ParserField& field : kParserFields) {
        if (field.real && model.parser.*field.real != defaults.*field.real) {
          label += std::string(" ") + field.key + "=" + shortNumber(model.parser.*field.real);
        }
        if (field.whole && model.parser.*field.whole != defaults.*field.whole) {
          label += std::string(" ") + field.key + "=" + std::to_string(model.parser.*field.whole);
        }
      }
      return label;
    }
    // Learners leave the switch and are labelled below.
    case ModelKind::kLearner:
      break;
  }
  // Memory 150 with sd 40 and focus 25 with sd 5 give "population m=150 sd=40 f=25 sd=5".
  if (model.memorySd > 0 || model.focusSd > 0) {
    return "population m=" + shortNumber(model.memory) + " sd=" + shortNumber(model.memorySd) +
           " f=" + shortNumber(model.focus) + " sd=" + shortNumber(model.focusSd);
  }
  return "learner m=" + shortNumber(model.memory) + " f=" + shortNumber(model.focus);
}

const std::vector<ModelKeyInfo>& modelKeys() {
  using K = ModelKind;
  // Built once, on the first call, as a function-local static. The help texts take their defaults
  // from kDefaultMemory, kDefaultFocus and a default ParserParameters. readModel offers its
  // suggestions for an unknown key in the order of this list.
  static const std::vector<ModelKeyInfo> keys = [] {
    const ParserParameters p;
    std::vector<ModelKeyInfo> list = {
        {"label", {}, "TEXT", "The model's name in the tables (no tab or line end)"},
        {"model", {}, "TEXT", "The model: " + listedChoices<ModelKind>() + " (default learner)"},
        {"memory",
         {K::kLearner},
         "BITS",
         "Memory capacity in bits, its mean for a population (default " +
             std::to_string(kDefaultMemory) + ")"},
        {"focus",
         {K::kLearner},
         "BITS",
         "Focus capacity in bits, its mean for a population (default " +
             std::to_string(kDefaultFocus) + ")"},
        {"memory_sd",
         {K::kLearner},
         "BITS",
         "Standard deviation of the learners' memory: a population (default 0)"},
        {"focus_sd",
         {K::kLearner},
         "BITS",
         "Standard deviation of the learners' focus: a population (default 0)"},
        {"measure",
         {K::kTransitional},
         "TEXT",
         "The TP model's measure of a pair: " + listedChoices<TpMeasure>() + " (default ftp)"},
        {"score",
         {K::kTransitional},
         "TEXT",
         "The TP model's score of an item from its pairs: " + listedChoices<TpScore>() +
             " (default mean; product is Frank et al., 2010's)"},
        {"smoothing",
         {K::kTransitional},
         "NUMBER",
         "Score by the smoothed forward TP with this lambda (ftp; Frank et al., 2010, used 32)"},
        {"data_fraction",
         {K::kTransitional},
         "NUMBER",
         "Train the TP model on the same design cut to this fraction of its tokens (default 1; "
         "Frank et al., 2010, used 0.04)"},
        {"smallest_percept",
         {K::kParser},
         "INT",
         "PARSER's smallest percept, in units (default " + std::to_string(p.smallestPercept) + ")"},
        {"largest_percept",
         {K::kParser},
         "INT",
         "PARSER's largest percept, in units (default " + std::to_string(p.largestPercept) + ")"},
        {"threshold",
         {K::kParser},
         "NUMBER",
         "PARSER's shaping threshold (default " + shortNumber(p.threshold) + ")"},
        {"new_unit_weight",
         {K::kParser},
         "NUMBER",
         "PARSER's weight of a new unit (default " + shortNumber(p.newUnitWeight) + ")"},
        {"gain",
         {K::kParser},
         "NUMBER",
         "PARSER's gain of a unit perceived (default " + shortNumber(p.gain) + ")"},
        {"forgetting",
         {K::kParser},
         "NUMBER",
         "PARSER's forgetting a cycle (default " + shortNumber(p.forgetting) + ")"},
        {"interference",
         {K::kParser},
         "NUMBER",
         "PARSER's interference a shared syllable (default " + shortNumber(p.interference) + ")"},
        {"searched_parameters",
         {},
         "INT",
         "Parameters searched outside the battery (a grid of capacities), counted in AIC and "
         "BIC (default 0)"}};
    return list;
  }();
  return keys;
}

Model readModel(const std::vector<ModelKey>& keys) {
  // Maps each key to its entry in keys; these pointers are valid only during this call.
  std::map<std::string, const ModelKey*> given;
  // First pass: every key must be known and appear once. This is checked before any value is read,
  // so these refusals do not depend on the keys' order.
  for (const ModelKey& key : keys) {
    const ModelKeyInfo* info = keyInfo(key.key);
    if (!info) {
      std::vector<std::string> names;
      for (const ModelKeyInfo& known : modelKeys()) names.push_back(known.key);
      refuse(key, "unknown key of a model" + didYouMean(key.key, names));
    }
    // On a repeat, at points to the earlier entry, whose origin the message names, e.g. "given
    // twice (also as --memory)".
    const auto [at, fresh] = given.emplace(key.key, &key);
    if (!fresh) refuse(key, "given twice (also as " + at->second->origin + ")");
  }
  Model model;
  // The kind is read before the other values, so the kind check below holds whatever the order.
  // For example, memory placed before model: tp is still refused as "for learner models only, not
  // tp".
  if (given.count("model")) model.kind = choiceOf<ModelKind>(*given["model"]);
  for (const ModelKey& key : keys) {
    // keyInfo cannot return null here, because the first pass refused every unknown key.
    const ModelKeyInfo& info = *keyInfo(key.key);
    // An empty kinds list admits every kind.
    if (!info.kinds.empty() &&
        std::find(info.kinds.begin(), info.kinds.end(), model.kind) == info.kinds.end()) {
      refuse(key, "for " + kindsOf(info) + " models only, not " + choiceName(model.kind));
    }
    if (key.key == "label") {
      // An empty label is refused; leaving the key out gives modelLabel's default instead.
      if (key.value.empty()) refuse(key, "empty");
      model.label = key.value;
    } else if (key.key == "memory") {
      model.memory = realOf(key);
    } else if (key.key == "focus") {
      model.focus = realOf(key);
    } else if (key.key == "memory_sd") {
      model.memorySd = realOf(key);
    } else if (key.key == "focus_sd") {
      model.focusSd = realOf(key);
    } else if (key.key == "measure") {
      model.tp.measure = choiceOf<TpMeasure>(key);
    } else if (key.key == "score") {
      model.tp.score = choiceOf<TpScore>(key);
    } else if (key.key == "smoothing") {
      // Giving smoothing turns smoothing on even at lambda 0; without the key, smoothed keeps its
      // default.
      model.tp.smoothed = true;
      model.tp.smoothing = realOf(key);
    } else if (key.key == "data_fraction") {
      model.dataFraction = realOf(key);
    } else if (key.key == "searched_parameters") {
      model.searchedParameters = wholeOf(key);
    } else {
      // Only the parser keys and model get here. model matches no field and is skipped, since it
      // was already read above.
      for (const ParserField& field : kParserFields) {
        if (key.key != field.key) continue;
        if (field.real) model.parser.*field.real = realOf(key);
        if (field.whole) model.parser.*field.whole = wholeOf(key);
      }
    }
  }
  // Ranges are checked only after every value is in, so a fault that involves two keys sees both.
  Fault fault;
  if (firstFault(model, &fault)) {
    // The fault's key, or the other of a pair given together.
    const ModelKey* key = given.count(fault.key) ? given[fault.key] : nullptr;
    // smallest_percept is tried before measure. For example, a combined percept fault put on
    // largest_percept, when only smallest_percept was given, is reported at smallest_percept's
    // file and line.
    for (const char* other : {"smallest_percept", "measure"}) {
      if (!key && given.count(other)) key = given[other];
    }
    // None of the fault's keys was given, so the defaults themselves are at fault; the message
    // then names the description key.
    if (!key) throw UsageError(fault.key + ": " + fault.message);
    refuse(*key, fault.message);
  }
  return model;
}

// Runs the same checks as readModel, for models built in code. No origin exists here, so the
// message names the description key.
void checkModel(const Model& model) {
  Fault fault;
  if (firstFault(model, &fault)) throw UsageError(fault.key + ": " + fault.message);
}

// Compares modelLabel's results, so default labels count: two unlabelled learners at the same
// capacities get one label and are refused.
void checkModelLabels(const std::vector<Model>& models) {
  std::set<std::string> labels;
  for (const Model& model : models) {
    if (!labels.insert(modelLabel(model)).second) {
      throw UsageError("two models are labelled \"" + modelLabel(model) +
                       "\": give each its own label");
    }
  }
}

std::vector<Model> parseModels(const std::string& text, const std::string& name) {
  // yaml-cpp counts mark lines from 0, and a mark without a position has a negative line, which
  // becomes 0 here.
  const auto lineOf = [](const YAML::Node& node) {
    return node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
  };
  const YAML::Node root = loadOneDocument(text, name);
  // The document must be a mapping holding exactly one key, models.
  if (!root.IsMap() || root.size() != 1 || !root["models"]) {
    throw InputError(name, lineOf(root), "expected one key, models, holding a list of models");
  }
  const YAML::Node list = root["models"];
  if (!list.IsSequence() || list.size() == 0) {
    throw InputError(name, lineOf(list), "models: expected a non-empty list");
  }
  std::vector<Model> models;
  std::set<std::string> labels;
  // Each entry of the list describes one model.
  for (const YAML::Node& node : list) {
    if (!node.IsMap()) throw InputError(name, lineOf(node), "a model: expected a mapping of keys");
    std::vector<ModelKey> keys;
    for (const auto& entry : node) {
      const std::string key = entry.first.Scalar();
      if (!entry.second.IsScalar()) {
        throw InputError(name, lineOf(entry.first), key + ": expected a single value");
      }
      // The origin is the key as written in the file, so messages read "memory: ..." with the file
      // and the key's line.
      keys.push_back({key, entry.second.Scalar(), key, name, lineOf(entry.first)});
    }
    models.push_back(readModel(keys));
    // Labels are checked as each model is read, so a repeat is reported at the line of the later
    // model.
    if (!labels.insert(modelLabel(models.back())).second) {
      throw InputError(
          name, lineOf(node),
          "two models are labelled \"" + modelLabel(models.back()) + "\": give each its own label");
    }
  }
  return models;
}

// Reads the file's text and passes it, with the name used in messages, to parseModels.
std::vector<Model> readModels(const std::string& path) {
  return parseModels(readInput(path), inputName(path));
}
