/*
 * Loads a text as exactly one YAML document. YAML::Load builds the node, and a second parser over
 * the same text is then driven through DocumentStarts, which keeps only where a document starts.
 * At most two documents are asked for, so a second one is refused rather than dropped. A parse
 * error from either pass becomes an InputError with a line counted from 1.
 */
#include "research/experiments/yaml_file.h"

#include <yaml-cpp/eventhandler.h>

#include <sstream>

#include "research/core/errors.h"

namespace {

// The events of a YAML document, but for where it starts: none is kept.
class DocumentStarts : public YAML::EventHandler {
 public:
  // Counted from 0, as yaml-cpp's marks are; after two documents it holds the second one's start.
  int line = 0;
  void OnDocumentStart(const YAML::Mark& mark) override { line = mark.line; }
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark&, YAML::anchor_t) override {}
  void OnAlias(const YAML::Mark&, YAML::anchor_t) override {}
  void OnScalar(const YAML::Mark&, const std::string&, YAML::anchor_t,
                const std::string&) override {}
  void OnSequenceStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                       YAML::EmitterStyle::value) override {}
  void OnSequenceEnd() override {}
  void OnMapStart(const YAML::Mark&, const std::string&, YAML::anchor_t,
                  YAML::EmitterStyle::value) override {}
  void OnMapEnd() override {}
};

}  // namespace

YAML::Node loadOneDocument(const std::string& text, const std::string& name) {
  YAML::Node root;
  try {
    root = YAML::Load(text);
    std::istringstream in(text);
    YAML::Parser parser(in);
    DocumentStarts starts;
    // The second call runs only if the first found a document, so true from both means there is a
    // second document.
    if (parser.HandleNextDocument(starts) && parser.HandleNextDocument(starts)) {
      throw InputError(name, starts.line + 1,
                       "a second YAML document (after ---): give one a file");
    }
  } catch (const YAML::ParserException& e) {
    throw InputError(name, e.mark.line + 1, "not YAML: " + e.msg);
  }
  return root;
}
