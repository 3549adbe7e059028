// Experiment definitions, in YAML.
//
// A definition file (experiments/README.md documents every key, its type,
// default and meaning):
//   citation: TEXT                 the experiments' source
//   experiments:
//     - name: NAME                 letters, digits, '.', '_', '-'
//       title: TEXT                optional
//       varied: TEXT               the factor the conditions vary, for figures
//       report: percent-correct | preference
//       human_source: TEXT         where the human numbers come from
//       participants:              optional, percent-correct only: people one by one
//         table: FILE              a participant table (likelihood.h), relative to
//                                  the definition's folder
//         experiment: NAME         its experiment column (default the name above);
//                                  each row must name a condition, each
//                                  condition keep its human n
//       design: {DESIGN KEYS}      shared by the conditions
//       conditions:
//         - name: NAME             or value: NUMBER (the name is then the value)
//           DESIGN KEYS            override the shared ones
//           human: {HUMAN KEYS}
// Design keys: words (a list, tu/pi/ro) or word_lengths (a list) with an
// optional inventory (a list of syllables); tokens (balanced over the words)
// or frequencies (a list, one a word); rare_apart (true/false);
// words_per_utterance (0: one utterance); stream (the stream rule,
// language.h: continuous, the default, or sentences, which needs
// words_per_utterance and tokens); foils (part-words, non-words,
// shifted-part-words, matched-part-words).
// Human keys: n and, for percent-correct, percent_correct and sem; for
// preference, word_mean, word_sd, foil_mean, foil_sd (looking times, s) and
// t.
//
// The models files: models.h.
//
// Every error names the file, the line and the key: an unknown key, a key
// given twice, keys that conflict (tokens and frequencies, words and
// word_lengths, in one mapping), a missing one, a value of the wrong kind or
// out of range (a whole number that does not fit, a percent beyond 0-100, a
// negative standard error, deviation or looking time), a name . or .., a
// second YAML document, or a design that cannot be built (tried with seed 1)
// is an InputError.
//
// Shipped definitions are found by name: frank2010 is frank2010.yaml in the
// first of the folders given (the command's and the Python package's
// experiments/) that has it.
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_FILE_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_FILE_H_

#include <string>
#include <vector>

#include "research/experiments/experiment.h"

// Reads a definition file; name is the file's name for messages, folder
// where its participant tables are (empty: the current folder). Throws
// InputError.
std::vector<Experiment> parseExperiments(const std::string& text, const std::string& name,
                                         const std::string& folder = "");
// folder: the file's.
std::vector<Experiment> readExperiments(const std::string& path);
// Where the participant tables of the definition file at path are: its
// folder with its "/" ("" for a bare name and for "-", the current folder).
std::string definitionFolder(const std::string& path);

// Throws InputError (the second file, line 0) when two experiments share a
// name.
void checkDistinctNames(const std::vector<Experiment>& experiments);

// A name of an experiment or a condition, and so of a folder of kept files:
// letters, digits, '.', '_' and '-', not empty and not . or .. alone.
bool isPlainName(const std::string& name);

// Whether an argument that names no file would name a shipped definition:
// a plain name without the .yaml or .yml ending (frank2010).
bool isDefinitionName(const std::string& argument);

// NAME.yaml in the first folder that has it; throws InputError (NAME, line
// 0) listing the shipped names when none has.
std::string findDefinition(const std::string& name, const std::vector<std::string>& folders);

struct ShippedDefinition {
  std::string name;  // the file's name without .yaml
  std::string path;
  std::string citation;                  // or why the file cannot be read
  std::vector<std::string> experiments;  // their names
};

// Every NAME.yaml of the folders, by name; a name in two folders is the
// first one's.
std::vector<ShippedDefinition> shippedDefinitions(const std::vector<std::string>& folders);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_FILE_H_
