/*
 * Reads experiment definitions from YAML into Experiment values, and finds definition files in
 * folders by name. parseExperiments loads one document and hands it to a Reader, which checks
 * every mapping's keys and turns each value into a checked number, flag, name or choice; every
 * failure becomes an InputError naming the file, the line and the key. An experiment's optional
 * design is parsed first, and each condition starts from a copy of it, with its own design keys
 * applied over it. Each condition's design is built once, so a design that cannot be met is
 * refused at its line. Participant tables are read at most once per path by one Reader and
 * attached after all of an experiment's conditions exist.
 */
#include "research/experiments/experiment_file.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "research/core/input.h"
#include "research/experiments/yaml_file.h"
#include "research/formats/corpus.h"

namespace {

// The keys allowed in an experiment's shared design and in a condition; a condition also takes
// name, value and human.
const std::set<std::string> kDesignKeys = {
    "words",      "word_lengths",        "inventory", "tokens", "frequencies",
    "rare_apart", "words_per_utterance", "stream",    "foils"};

// Reading one file: every error names it, the line and the key.
class Reader {
 public:
  // name is the file named in every error and stored as each experiment's file; folder is prefixed
  // to relative participant table paths.
  Reader(std::string name, std::string folder)
      : name_(std::move(name)), folder_(std::move(folder)) {}

  [[noreturn]] void fail(const YAML::Node& node, const std::string& key,
                         const std::string& message) const {
    const int line = node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
    throw InputError(name_, line, (key.empty() ? "" : key + ": ") + message);
  }

  // The map's keys, each a known one and given once; the map itself must be
  // one. yaml-cpp keeps a key given twice, and map[key] would see the first.
  void checkKeys(const YAML::Node& map, const std::string& what,
                 const std::set<std::string>& known) const {
    if (!map.IsMap()) fail(map, what, "expected a mapping of keys");
    std::set<std::string> seen;
    for (const auto& entry : map) {
      const std::string key = entry.first.Scalar();
      if (!known.count(key)) fail(entry.first, key, "unknown key in " + what);
      if (!seen.insert(key).second) fail(entry.first, key, "given twice in " + what);
    }
  }

  // Keys of one mapping that say the same thing two ways.
  void checkConflicts(const YAML::Node& map) const {
    // Only checks within one mapping: a condition may give frequencies over a design's tokens,
    // since designKey then clears or replaces the other value. The error points at the second key.
    const std::pair<const char*, const char*> conflicts[] = {{"tokens", "frequencies"},
                                                             {"words", "word_lengths"}};
    for (const auto& [first, second] : conflicts) {
      if (map[first] && map[second]) {
        fail(map[second], second,
             std::string("give ") + first + " or " + second + ", not both: they conflict");
      }
    }
  }

  // On a const node, map[key] does not insert the key; an absent key yields a node that tests
  // false.
  YAML::Node required(const YAML::Node& map, const std::string& key) const {
    const YAML::Node node = map[key];
    if (!node) fail(map, key, "missing");
    return node;
  }

  std::string text(const YAML::Node& node, const std::string& key) const {
    if (!node.IsScalar()) fail(node, key, "expected text");
    return node.Scalar();
  }

  // Refuses empty text, trailing characters ("3 s"), a result strtod flags with ERANGE (such as
  // "1e400") and non-finite values such as "inf" or "nan".
  double real(const YAML::Node& node, const std::string& key) const {
    const std::string value = text(node, key);
    char* end = nullptr;
    errno = 0;
    const double x = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(x)) {
      fail(node, key, "expected a number, not \"" + value + "\"");
    }
    return x;
  }

  // A real number in [least, most].
  double real(const YAML::Node& node, const std::string& key, double least, double most) const {
    const double x = real(node, key);
    if (x < least || x > most) {
      char range[64];
      if (most == HUGE_VAL) {
        std::snprintf(range, sizeof range, "at least %g", least);
      } else {
        std::snprintf(range, sizeof range, "from %g to %g", least, most);
      }
      fail(node, key,
           "expected a number " + std::string(range) + ", not \"" + node.Scalar() + "\"");
    }
    return x;
  }

  // A whole number in [least, most]: one that does not fit is refused, never
  // wrapped (4294967298 is not 2).
  long whole(const YAML::Node& node, const std::string& key, long least,
             long most = LONG_MAX) const {
    // strtol reports an overflow as ERANGE, which is refused here. The bounds catch values that
    // fit in a long but not in the caller's type: word_lengths passes INT_MAX, so "4294967298" is
    // refused rather than cast. "3.0" is refused because the '.' is left over.
    const std::string value = text(node, key);
    char* end = nullptr;
    errno = 0;
    const long x = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || errno != 0 || x < least || x > most) {
      fail(
          node, key,
          "expected a whole number " +
              (most == LONG_MAX ? "of at least " + std::to_string(least)
                                : "from " + std::to_string(least) + " to " + std::to_string(most)) +
              ", not \"" + value + "\"");
    }
    return x;
  }

  // Only the exact texts "true" and "false" are accepted; "yes" or "True" fail. fail never
  // returns, so the function needs no final return.
  bool flag(const YAML::Node& node, const std::string& key) const {
    const std::string value = text(node, key);
    if (value == "true") return true;
    if (value == "false") return false;
    fail(node, key, "expected true or false, not \"" + value + "\"");
  }

  // By value: callers loop over the list of a node that required() made.
  YAML::Node list(const YAML::Node& node, const std::string& key) const {
    if (!node.IsSequence() || node.size() == 0) fail(node, key, "expected a non-empty list");
    return node;
  }

  // "." and ".." get their own message before the general check; isPlainName would refuse them
  // anyway.
  std::string name(const YAML::Node& node, const std::string& key) const {
    const std::string value = text(node, key);
    if (value == "." || value == "..") {
      fail(node, key, "\"" + value + "\" names a folder, not an experiment or a condition");
    }
    if (!isPlainName(value)) {
      fail(node, key, "use letters, digits, '.', '_' and '-' only, not \"" + value + "\"");
    }
    return value;
  }

  // One design key onto a design.
  void designKey(const std::string& key, const YAML::Node& value, Design* design) const {
    LanguageOptions& language = design->language;
    if (key == "words") {
      language.words.clear();
      language.wordLengths.clear();
      for (const YAML::Node& word : list(value, key)) {
        try {
          // Each list entry must parse to exactly one word; a LanguageError is reported at that
          // entry's line.
          const std::vector<Word> parsed = parseWords(text(word, key));
          if (parsed.size() != 1) fail(word, key, "one word an entry");
          language.words.push_back(parsed[0]);
        } catch (const LanguageError& e) {
          fail(word, key, e.what());
        }
      }
    } else if (key == "word_lengths") {
      language.words.clear();
      language.wordLengths.clear();
      for (const YAML::Node& length : list(value, key)) {
        language.wordLengths.push_back(static_cast<int>(whole(length, key, 1, INT_MAX)));
      }
    } else if (key == "inventory") {
      language.inventory.clear();
      for (const YAML::Node& syllable : list(value, key)) {
        language.inventory.push_back(text(syllable, key));
      }
    } else if (key == "tokens") {
      // tokens clears frequencies, so a condition's tokens overrides frequencies from the shared
      // design.
      language.tokens = whole(value, key, 1);
      language.frequencies.clear();
    } else if (key == "frequencies") {
      language.frequencies.clear();
      for (const YAML::Node& count : list(value, key)) {
        language.frequencies.push_back(whole(count, key, 1));
      }
    } else if (key == "rare_apart") {
      language.rareApart = flag(value, key);
    } else if (key == "words_per_utterance") {
      // 0 is accepted here; a sentence stream needs at least 1, which condition() checks.
      language.boundaryEvery = whole(value, key, 0);
    } else if (key == "stream") {
      if (!parseChoice(text(value, key), &language.stream)) {
        fail(value, key, "expected continuous or sentences, not \"" + value.Scalar() + "\"");
      }
    } else if (key == "foils") {
      if (!parseChoice(text(value, key), &design->foils)) {
        fail(value, key,
             "expected part-words, non-words, shifted-part-words or matched-part-words, not \"" +
                 value.Scalar() + "\"");
      }
    }
  }

  // The keys allowed depend on the report, so report must be parsed before any condition. n (at
  // least 1) is required in both cases; t is not bounded, since a paired t can be negative.
  HumanResult human(const YAML::Node& node, Report report) const {
    const std::string what = "human";
    HumanResult human;
    // Numbers people can have given: a percent from 0 to 100, standard
    // errors and deviations and looking times not below 0.
    if (report == Report::kPercentCorrect) {
      checkKeys(node, what, {"n", "percent_correct", "sem"});
      human.percent = real(required(node, "percent_correct"), "percent_correct", 0, 100);
      human.sem = real(required(node, "sem"), "sem", 0, 100);
    } else {
      checkKeys(node, what, {"n", "word_mean", "word_sd", "foil_mean", "foil_sd", "t"});
      human.wordMean = real(required(node, "word_mean"), "word_mean", 0, HUGE_VAL);
      human.wordSd = real(required(node, "word_sd"), "word_sd", 0, HUGE_VAL);
      human.foilMean = real(required(node, "foil_mean"), "foil_mean", 0, HUGE_VAL);
      human.foilSd = real(required(node, "foil_sd"), "foil_sd", 0, HUGE_VAL);
      human.t = real(required(node, "t"), "t");
    }
    human.n = whole(required(node, "n"), "n", 1);
    return human;
  }

  // Builds the design once, so that a design that cannot be met is refused
  // with the line of its condition.
  void tryDesign(const YAML::Node& node, const Design& design) const {
    // The budget is checked first, so an oversized stream is refused before makeLanguage would
    // build it. The UsageError is reported under the key tokens.
    try {
      checkDesignBudget(design);
    } catch (const UsageError& e) {
      fail(node, "tokens", e.what());
    }
    try {
      const Language language = makeLanguage(design.language);
      const TestSet set = languageTestSet(language, design.foils, 1);
      // A design whose foils match no word length would give learners no trial.
      if (countChoicePairs(set) == 0) fail(node, "foils", "no word and foil of the same length");
    } catch (const LanguageError& e) {
      fail(node, "", std::string("the design cannot be built: ") + e.what());
    }
  }

  // Known keys and conflicts are checked first. The shared design is then copied and this
  // condition's design keys are applied in the file's order. The stream rules are checked, then
  // value, name and human are read, and the design is built last.
  Condition condition(const YAML::Node& node, const Experiment& experiment,
                      const Design& shared) const {
    std::set<std::string> known = kDesignKeys;
    known.insert({"name", "value", "human"});
    checkKeys(node, "a condition", known);
    checkConflicts(node);
    Condition condition;
    condition.design = shared;
    for (const auto& entry : node) {
      const std::string key = entry.first.Scalar();
      if (kDesignKeys.count(key)) designKey(key, entry.second, &condition.design);
    }
    LanguageOptions& language = condition.design.language;
    if (language.words.empty() && language.wordLengths.empty()) {
      fail(node, "words", "give words or word_lengths, in the design or the condition");
    }
    if (language.stream == StreamRule::kSentences) {
      // Sentence streams are balanced by tokens, so frequencies or rare_apart, even ones inherited
      // from the shared design, are refused.
      if (!language.frequencies.empty() || language.rareApart) {
        fail(node, "stream",
             "sentences share the tokens evenly: give tokens, not frequencies or rare_apart");
      }
      if (language.boundaryEvery < 1) {
        fail(node, "stream", "sentences need words_per_utterance, the words of a sentence");
      }
    }
    // Without frequencies every word gets an even share of the tokens.
    if (language.frequencies.empty()) language.balanced = true;
    if (node["value"]) condition.value = real(node["value"], "value");
    if (node["name"]) {
      condition.name = name(node["name"], "name");
    } else if (node["value"]) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", condition.value);
      condition.name = text;
    } else {
      fail(node, "name", "give a name or a value");
    }
    condition.human = human(required(node, "human"), experiment.report);
    tryDesign(node, condition.design);
    return condition;
  }

  // citation falls back to the file's top-level citation. report is read before the conditions
  // because human() needs it to choose its keys.
  Experiment experiment(const YAML::Node& node, const std::string& citation) const {
    checkKeys(node, "an experiment",
              {"name", "title", "varied", "report", "human_source", "citation", "design",
               "conditions", "participants"});
    Experiment experiment;
    experiment.file = name_;
    experiment.name = name(required(node, "name"), "name");
    if (node["title"]) experiment.title = text(node["title"], "title");
    if (node["varied"]) experiment.varied = text(node["varied"], "varied");
    experiment.citation = node["citation"] ? text(node["citation"], "citation") : citation;
    experiment.humanSource = text(required(node, "human_source"), "human_source");
    const YAML::Node report = required(node, "report");
    if (!parseChoice(text(report, "report"), &experiment.report)) {
      fail(report, "report",
           "expected percent-correct or preference, not \"" + report.Scalar() + "\"");
    }
    Design shared;
    if (node["design"]) {
      checkKeys(node["design"], "the design", kDesignKeys);
      checkConflicts(node["design"]);
      for (const auto& entry : node["design"]) {
        designKey(entry.first.Scalar(), entry.second, &shared);
      }
    }
    std::set<std::string> names;
    // A duplicate name is found only after the condition is fully parsed and built, so a condition
    // with a bad design fails on that first.
    for (const YAML::Node& entry : list(required(node, "conditions"), "conditions")) {
      experiment.conditions.push_back(condition(entry, experiment, shared));
      if (!names.insert(experiment.conditions.back().name).second) {
        fail(entry, "name", "condition \"" + experiment.conditions.back().name + "\" given twice");
      }
    }
    // Attached last because attachParticipants maps the table's rows onto conditions by name.
    if (node["participants"]) participants(node["participants"], &experiment);
    return experiment;
  }

  // participants: {table: FILE, experiment: NAME}: the table's rows of that
  // experiment (default the experiment's name), FILE relative to folder_.
  void participants(const YAML::Node& node, Experiment* experiment) const {
    // An absolute path or an empty folder_ leaves the path as given; definitionFolder's folders
    // end in '/', so none is doubled.
    checkKeys(node, "participants", {"table", "experiment"});
    std::string path = text(required(node, "table"), "table");
    if (!folder_.empty() && !path.empty() && path[0] != '/') {
      path = folder_ + (folder_.back() == '/' ? "" : "/") + path;
    }
    const std::string tableExperiment =
        node["experiment"] ? text(node["experiment"], "experiment") : experiment->name;
    // The cache is keyed by the joined path, so experiments in one file that share a table read it
    // once; tables_ is mutable because the Reader's methods are const.
    auto cached = tables_.find(path);
    if (cached == tables_.end()) cached = tables_.emplace(path, readParticipants(path)).first;
    try {
      attachParticipants(experiment, cached->second, inputName(path), tableExperiment);
    } catch (const InputError& e) {
      // Errors that name the table pass through unchanged; those that name this definition are
      // rethrown at the participants key's line.
      if (e.file() != name_) throw;
      fail(node, "participants", e.message());
    }
  }

  YAML::Node load(const std::string& text) const { return loadOneDocument(text, name_); }

 private:
  std::string name_;
  std::string folder_;
  mutable std::map<std::string, std::vector<Participant>> tables_;
};

}  // namespace

// Top-level keys are only citation (required) and experiments (a non-empty list); experiment names
// must be distinct within the file.
std::vector<Experiment> parseExperiments(const std::string& text, const std::string& name,
                                         const std::string& folder) {
  const Reader reader(name, folder);
  const YAML::Node root = reader.load(text);
  reader.checkKeys(root, "the file", {"citation", "experiments"});
  const std::string citation = reader.text(reader.required(root, "citation"), "citation");
  std::vector<Experiment> experiments;
  for (const YAML::Node& node : reader.list(reader.required(root, "experiments"), "experiments")) {
    experiments.push_back(reader.experiment(node, citation));
  }
  checkDistinctNames(experiments);
  return experiments;
}

// Keeps the trailing slash: "defs/a.yaml" gives "defs/", while "a.yaml" and "-" (standard input)
// give "", so tables resolve against the current folder.
std::string definitionFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return path == "-" || slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::vector<Experiment> readExperiments(const std::string& path) {
  return parseExperiments(readInput(path), inputName(path), definitionFolder(path));
}

bool isPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_not_of(
             "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") ==
             std::string::npos;
}

namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char kDefinitionEnding[] = ".yaml";

}  // namespace

// A bare name such as "saffran" is looked up as a shipped definition, while "-" and anything
// ending in .yaml or .yml is treated as a path.
bool isDefinitionName(const std::string& argument) {
  return isPlainName(argument) && argument != "-" && !endsWith(argument, ".yaml") &&
         !endsWith(argument, ".yml");
}

// Folders are searched in the given order, and a folder that cannot be read is skipped through the
// error code. Within a folder, files are sorted by path. The first file of a name wins and later
// ones are skipped, as are stems that are not definition names. A file that fails to parse is
// still listed, with the reason in its citation. Otherwise the citation is the last experiment's,
// which can differ from others' when an experiment gives its own.
std::vector<ShippedDefinition> shippedDefinitions(const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::vector<ShippedDefinition> found;
  std::set<std::string> names;
  for (const std::string& folder : folders) {
    std::error_code error;
    std::vector<fs::path> files;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string file = entry->path().filename().string();
      if (endsWith(file, kDefinitionEnding) && entry->is_regular_file(error)) {
        files.push_back(entry->path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      ShippedDefinition definition;
      definition.name = file.stem().string();
      if (!isDefinitionName(definition.name) || !names.insert(definition.name).second) continue;
      definition.path = file.string();
      try {
        for (const Experiment& e : readExperiments(definition.path)) {
          definition.citation = e.citation;
          definition.experiments.push_back(e.name);
        }
      } catch (const std::exception& e) {
        definition.citation = std::string("cannot be read: ") + e.what();
      }
      found.push_back(definition);
    }
  }
  return found;
}

// Returns the first folder's folder/name.yaml that is a regular file. Otherwise it lists every
// .yaml stem in all the folders, sorted and without repeats, in the error message.
std::string findDefinition(const std::string& name, const std::vector<std::string>& folders) {
  namespace fs = std::filesystem;
  std::set<std::string> shipped;  // sorted, for the message
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + name + kDefinitionEnding;
    std::error_code error;
    if (fs::is_regular_file(path, error)) return path;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::string file = entry->path().filename().string();
      if (endsWith(file, kDefinitionEnding)) shipped.insert(entry->path().stem().string());
    }
  }
  std::string list;
  for (const std::string& n : shipped) list += (list.empty() ? "" : ", ") + n;
  throw InputError(name, 0,
                   "no such file, nor a shipped experiment definition of that name" +
                       (list.empty() ? std::string(" (none is installed)")
                                     : " (shipped: " + list + "; --list shows them)"));
}

void checkDistinctNames(const std::vector<Experiment>& experiments) {
  std::set<std::string> names;
  for (const Experiment& experiment : experiments) {
    if (!names.insert(experiment.name).second) {
      throw InputError(experiment.file, 0, "experiment " + experiment.name + " is defined twice");
    }
  }
}
