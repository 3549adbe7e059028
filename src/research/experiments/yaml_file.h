// One YAML document from a file's text, for the definitions and the models
// files.
#ifndef SYLLEX_RESEARCH_EXPERIMENTS_YAML_FILE_H_
#define SYLLEX_RESEARCH_EXPERIMENTS_YAML_FILE_H_

#include <yaml-cpp/yaml.h>

#include <string>

// The text's one document. Throws InputError (name, the line) for text that
// is not YAML, or a second document (after ---), which would be ignored
// unseen. The documents are counted by events, two at most: yaml-cpp's
// LoadAll can go on making empty documents without end on some malformed
// input.
YAML::Node loadOneDocument(const std::string& text, const std::string& name);

#endif  // SYLLEX_RESEARCH_EXPERIMENTS_YAML_FILE_H_
