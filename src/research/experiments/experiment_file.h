// Experiment definitions and lists of models, in YAML.
//
// A definition file:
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
// Every error names the file, the line and the key: an unknown key, a
// missing one, a value of the wrong kind, or a design that cannot be built
// (tried with seed 1) is an InputError.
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

// Throws InputError (the second file, line 0) when two experiments share a
// name.
void checkDistinctNames(const std::vector<Experiment>& experiments);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_EXPERIMENT_FILE_H_
