// syllex-experiment: runs experiment definitions on simulated learners and
// compares them with the human results.
#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/core/numbers.h"
#include "research/experiments/experiment.h"
#include "research/experiments/experiment_file.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A model key's option: memory_sd is --memory-sd.
std::string modelOption(std::string key) {
  std::replace(key.begin(), key.end(), '_', '-');
  return "--" + key;
}

struct Options {
  std::vector<std::string> definitions;
  std::string output;
  std::map<std::string, std::string> model;  // a model's keys (models.h) by option
  std::string models;
  BatteryOptions battery;
  bool figures = true;
  bool quiet = false;
};

// The figures' script is installed beside the program (the build folder), or
// in ../share/syllex for an installed package.
std::string figuresScript() {
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string program = size > 0 ? std::string(path, static_cast<size_t>(size)) : "";
  const std::string folder = program.substr(0, program.rfind('/'));
  for (const std::string& candidate : {folder + "/syllex_experiment_figures.py",
                                       folder + "/../share/syllex/experiment_figures.py"}) {
    if (::access(candidate.c_str(), R_OK) == 0) return candidate;
  }
  throw OutputError("the figures' script is not installed beside " + program +
                    "; --no-figures skips the figures");
}

// A scratch folder of the system's, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = (fs::temp_directory_path() / "syllex-figures.XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) {
      throw OutputError(name + ": cannot make a scratch folder: " + std::strerror(errno));
    }
    path_ = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) throw OutputError(path + ": the figures' script wrote nothing readable");
  return text.str();
}

// Draws each experiment's figure from the tables, in a scratch folder, and
// returns the files' bytes by name (EXPERIMENT.png, EXPERIMENT.svg).
std::map<std::string, std::string> drawFigures(const std::map<std::string, std::string>& tables,
                                               const std::vector<std::string>& names) {
  const std::string script = figuresScript();
  ScratchFolder scratch;
  for (const auto& [name, text] : tables) {
    std::ofstream(scratch.path() + "/" + name, std::ios::binary) << text;
  }
  std::vector<std::string> arguments = {SYLLEX_PLOT_PYTHON, script, scratch.path()};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child;
  const int spawned = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) {
    throw OutputError(std::string("figures: cannot run ") + SYLLEX_PLOT_PYTHON + ": " +
                      std::strerror(spawned) + "; --no-figures skips the figures");
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw OutputError("figures: " + script + " failed; --no-figures skips the figures");
  }
  std::map<std::string, std::string> figures;
  for (const std::string& name : names) {
    for (const char* extension : {".png", ".svg"}) {
      figures[name + extension] = readFile(scratch.path() + "/" + name + extension);
    }
  }
  return figures;
}

// The model of the options, read as a models file's would be.
std::vector<Model> modelsOf(const Options& options) {
  if (!options.models.empty()) return readModels(options.models);
  std::vector<ModelKey> keys;
  for (const ModelKeyInfo& info : modelKeys()) {
    const auto given = options.model.find(info.key);
    if (given != options.model.end()) {
      keys.push_back({info.key, given->second, modelOption(info.key), "", 0});
    }
  }
  return {readModel(keys)};
}

std::string keepFolder(const Experiment& experiment, const Condition& condition) {
  return "keep/" + experiment.name + "/" + condition.name;
}

std::string keepStem(const Experiment& experiment, const Condition& condition, uint64_t seed) {
  return keepFolder(experiment, condition) + "/" + std::to_string(seed);
}

// A cut design's stream, for a TP model with that data fraction.
std::string cutExtension(double fraction) { return ".data-" + exactNumber(fraction) + ".txt"; }

// Makes the folders the outputs go in.
void makeFolders(const std::set<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw OutputError(folder + ": cannot make the folder: " + error.message());
  }
}

// Removes what an earlier run kept that this one did not: keep/ holds the
// learners of the tables beside it, and of no other run.
void removeStaleKept(const std::string& keep, const std::set<std::string>& written) {
  std::error_code error;
  if (!fs::is_directory(keep, error)) return;
  std::vector<fs::path> stale, folders;
  for (auto entry = fs::recursive_directory_iterator(keep, error);
       !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    if (entry->is_directory(error)) {
      folders.push_back(entry->path());
    } else if (!written.count(entry->path().lexically_normal().string())) {
      stale.push_back(entry->path());
    }
  }
  for (const fs::path& path : stale) fs::remove(path, error);
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
    if (fs::is_empty(*folder, error)) fs::remove(*folder, error);
  }
}

int experiment(const Options& options) {
  OutputSet outputs;
  for (const std::string& definition : options.definitions) {
    outputs.addInput(definition, "DEFINITION");
  }
  outputs.addInput(options.models, "--models");
  const std::vector<Model> models = modelsOf(options);
  std::vector<Experiment> experiments;
  for (const std::string& path : options.definitions) {
    for (Experiment& e : readExperiments(path)) experiments.push_back(std::move(e));
  }
  checkDistinctNames(experiments);

  // Every output is known before the work, so that one that would replace an
  // input is refused at once.
  const fs::path folder(options.output);
  const auto at = [&](const std::string& name) {
    return (folder / name).lexically_normal().string();
  };
  std::map<std::string, OutputFile*> tables;
  for (const char* name : {"experiments.tsv", "learners.tsv", "conditions.tsv", "fit.tsv",
                           "lengths.tsv", "comparison.tsv"}) {
    tables[name] = &outputs.add(at(name), "-o");
  }
  std::map<std::string, OutputFile*> figures;
  std::vector<std::string> names;
  for (const Experiment& e : experiments) names.push_back(e.name);
  if (options.figures) {
    for (const std::string& name : names) {
      for (const char* extension : {".png", ".svg"}) {
        figures[name + extension] = &outputs.add(at(name + extension), "-o");
      }
    }
  }
  std::set<std::string> folders = {folder.string()}, kept;
  std::map<std::string, OutputFile*> keep;
  const std::vector<double> fractions = keptFractions(models);
  if (options.battery.keep) {
    std::vector<std::string> extensions = {".txt", ".pairs.tsv"};
    for (double fraction : fractions) extensions.push_back(cutExtension(fraction));
    uint64_t c = 0;
    for (const Experiment& e : experiments) {
      for (const Condition& condition : e.conditions) {
        for (int i = 0; i < options.battery.learners; ++i) {
          const std::string stem = keepStem(
              e, condition, learnerSeed(options.battery.seed, c, options.battery.learners, i));
          for (const std::string& extension : extensions) {
            keep[stem + extension] = &outputs.add(at(stem + extension), "-o");
            kept.insert(at(stem + extension));
          }
        }
        folders.insert(at(keepFolder(e, condition)));
        ++c;
      }
    }
  }
  outputs.checkDistinct();

  Battery battery;
  {
    PrefixedMessages messages;
    ProgressBar bar(!options.quiet);
    battery = runBattery(experiments, models, options.battery,
                         [&bar](long done, long total) { bar.update(done, total); });
    for (const LearnerMessages& m : battery.messages) messages.stream() << m.text;
  }
  tables["experiments.tsv"]->text() = experimentsTsv(battery);
  tables["learners.tsv"]->text() = learnersTsv(battery);
  tables["conditions.tsv"]->text() = conditionsTsv(battery);
  tables["fit.tsv"]->text() = fitTsv(battery);
  tables["lengths.tsv"]->text() = lengthsTsv(battery);
  tables["comparison.tsv"]->text() = comparisonTsv(battery);
  for (const KeptLearner& k : battery.kept) {
    const std::string stem =
        keepStem(battery.experiments[k.experiment],
                 battery.experiments[k.experiment].conditions[k.condition], k.seed);
    keep.at(stem + ".txt")->text() = k.stream;
    keep.at(stem + ".pairs.tsv")->text() = k.pairs;
    for (size_t f = 0; f < fractions.size(); ++f) {
      keep.at(stem + cutExtension(fractions[f]))->text() = k.cut[f];
    }
  }
  if (options.figures) {
    std::map<std::string, std::string> texts;
    for (const auto& [name, file] : tables) texts[name] = file->text();
    for (const auto& [name, bytes] : drawFigures(texts, names)) figures.at(name)->text() = bytes;
  }
  makeFolders(folders);
  outputs.commit();
  if (options.battery.keep) removeStaleKept(at("keep"), kept);
  std::cout << tables["comparison.tsv"]->text();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"", "syllex-experiment"};
  setUpCommand(app,
               "Runs every condition of experiment definitions (YAML) for simulated learners "
               "and compares them with the human results. Writes to DIR, all together: "
               "learners.tsv (each learner's scores and expected accuracy), conditions.tsv (model "
               "and human means), fit.tsv (per model: tau and epsilon fitted by maximum "
               "likelihood to the participant tables the definitions name, log-likelihood, AIC, "
               "BIC, held-out log-likelihood; per experiment r and RMSE with intervals; the "
               "three references), lengths.tsv (accuracy by word length, spread), "
               "comparison.tsv (models by experiment, also on standard output), experiments.tsv "
               "(sources) and a figure per experiment (PNG, SVG).");
  Options options;
  app.add_option("DEFINITION", options.definitions, "Experiment definitions (YAML)")->required();
  app.add_option("-o,--output", options.output, "The folder of the outputs")->required();
  auto* models = app.add_option("--models", options.models,
                                "Several models from a YAML file (models: a list of mappings of "
                                "the model options' keys, memory_sd for --memory-sd)");
  for (const ModelKeyInfo& info : modelKeys()) {
    const std::string name = modelOption(info.key);
    std::string help = info.help;
    if (!info.kinds.empty()) {
      std::vector<std::string> kinds;
      for (ModelKind kind : info.kinds) kinds.push_back(choiceName(kind));
      help += " [" + listedChoices(kinds) + "]";
    }
    app.add_option_function<std::string>(
           name,
           [&options, key = std::string(info.key)](const std::string& value) {
             options.model[key] = value;
           },
           help)
        ->type_name(info.type);
    models->excludes(name);
  }
  addInteger(app, "--learners", options.battery.learners, "Simulated learners a condition", 1);
  addInteger(app, "--seed", options.battery.seed,
             "Seed of the first learner; learner i of the c-th condition has seed + c N + i",
             uint64_t{0});
  addInteger(app, "--trials", options.battery.trials,
             "Score N trials drawn from the word-foil pairs (default 0: every pair once)", 0L);
  addInteger(app, "--threads", options.battery.threads,
             "Threads, at most the cores this process may use (default 0: all of them)", 0);
  addInteger(app, "--bootstrap", options.battery.resamples, "Resamples of the bootstrap of r", 1);
  app.add_flag("--keep", options.battery.keep,
               "Keep each learner's stream (gold format) and test pairs in "
               "DIR/keep/EXPERIMENT/CONDITION/SEED.txt and SEED.pairs.tsv, in place of an "
               "earlier run's");
  app.add_flag("--no-figures{false}", options.figures, "Write no figure");
  app.add_flag("-q,--quiet", options.quiet, "No progress bar; only errors on standard error");
  return runCommand(app, argc, argv, [&] { return experiment(options); });
}
