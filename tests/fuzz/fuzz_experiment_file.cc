// Fuzzes experiment definitions: any bytes as a definition file, through
// yaml-cpp and the reader to the battery. A definition is refused with an
// InputError naming the file (and the line, where there is one), or read
// into experiments whose names are plain and distinct, whose human numbers
// are ones people can have given, and which the battery runs: one learner a
// condition under a TP model, each score a share of choices.
//
// Designs of six digits or more (a million tokens) are skipped: they are the
// budgets' concern (bench/), and this target looks for crashes and wrong
// answers, not for slow designs.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "research/experiments/experiment.h"
#include "research/experiments/experiment_file.h"

namespace {

bool hasLongNumber(const std::string& text) {
  size_t run = 0;
  for (char c : text) {
    run = (c >= '0' && c <= '9') ? run + 1 : 0;
    if (run >= 6) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::silenceCout();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (hasLongNumber(text)) return 0;
  std::vector<Experiment> experiments;
  try {
    experiments = parseExperiments(text, "d.yaml");
  } catch (const InputError& e) {
    fuzz::check(e.file() == "d.yaml" && e.line() >= 0, "a refusal that names no file");
    return 0;
  }
  std::set<std::string> names;
  for (const Experiment& e : experiments) {
    fuzz::check(isPlainName(e.name) && names.insert(e.name).second, "a bad experiment name");
    fuzz::check(!e.conditions.empty(), "an experiment without conditions");
    std::set<std::string> conditions;
    for (const Condition& c : e.conditions) {
      fuzz::check(isPlainName(c.name) && conditions.insert(c.name).second,
                  "a bad condition name");
      const HumanResult& h = c.human;
      fuzz::check(h.n >= 1, "fewer than one participant");
      if (e.report == Report::kPercentCorrect) {
        fuzz::check(h.percent >= 0 && h.percent <= 100 && h.sem >= 0, "impossible percents");
      } else {
        fuzz::check(h.wordMean >= 0 && h.foilMean >= 0 && h.wordSd >= 0 && h.foilSd >= 0 &&
                        std::isfinite(h.t),
                    "impossible looking times");
      }
      for (int length : c.design.language.wordLengths) fuzz::check(length >= 1, "a length < 1");
    }
  }
  Model tp;
  tp.kind = ModelKind::kTransitional;
  BatteryOptions options;
  options.learners = 1;
  options.threads = 1;
  options.resamples = 2;
  Battery battery;
  try {
    battery = runBattery(experiments, {tp}, options);
  } catch (const InputError& e) {
    // A design built with seed 1 that another seed cannot build.
    fuzz::check(e.file() == "d.yaml", "a refusal of the battery that names no file");
    return 0;
  }
  size_t conditions = 0;
  for (const Experiment& e : experiments) conditions += e.conditions.size();
  fuzz::check(battery.learners.size() == conditions, "a learner a condition");
  for (const LearnerOutcome& o : battery.learners) {
    fuzz::check(o.score >= 0 && o.score <= 1, "a score that is not a share");
  }
  return 0;
}
