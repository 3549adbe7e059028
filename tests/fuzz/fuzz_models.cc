// Fuzzes the description of a model: any bytes as a models file, and the same
// bytes as options (a line KEY=VALUE an option), through the one reader. A
// description is refused with an InputError naming the file (from the file)
// or a UsageError (from options), or read into models that checkModel
// accepts, with distinct labels free of tabs and line ends, whose learners
// draw capacities within the engine's integers.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "research/experiments/experiment.h"

namespace {

void checkRead(const std::vector<Model>& models) {
  std::set<std::string> labels;
  for (const Model& model : models) {
    checkModel(model);  // throws (and so fails) on a value out of range
    const std::string label = modelLabel(model);
    fuzz::check(label.find_first_of("\t\n\r") == std::string::npos, "a label that splits rows");
    fuzz::check(labels.insert(label).second, "two models of one label");
    if (model.kind != ModelKind::kLearner) continue;
    for (uint64_t seed : {1, 2, 3}) {
      const LearnerParameters p = learnerCapacities(model, seed);
      fuzz::check(p.memory >= 1 && p.focus >= 1, "a capacity below 1 bit");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    checkRead(parseModels(text, "m.yaml"));
  } catch (const InputError& e) {
    fuzz::check(e.file() == "m.yaml" && e.line() >= 0, "a refusal that names no file");
  }
  std::vector<ModelKey> keys;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      keys.push_back(
          {line.substr(0, equals), line.substr(equals + 1), "--" + line.substr(0, equals), "", 0});
    }
    start = end + 1;
  }
  try {
    checkRead({readModel(keys)});
  } catch (const UsageError&) {
  }
  return 0;
}
