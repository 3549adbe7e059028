// syllex-experiment: runs experiment definitions on simulated learners and
// compares them with the human results; writes the tables, a figure per
// experiment and a report page to its folder (run_folder.h: what a run owns
// there).
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command_line.h"
#include "commands/output.h"
#include "research/core/input.h"
#include "research/core/json.h"
#include "research/core/numbers.h"
#include "research/experiments/experiment.h"
#include "research/experiments/experiment_file.h"
#include "run_folder.h"

namespace {

// A model key's option: memory_sd is --memory-sd.
std::string modelOption(std::string key) {
  // The same spelling is used to register each per-model option in main and to label the keys in
  // modelsOf, so messages name the option the user typed.
  std::replace(key.begin(), key.end(), '_', '-');
  return "--" + key;
}

// The model map is keyed by the model key as listed by modelKeys (memory_sd), not by the option;
// its values are the raw strings, which readModel parses. The models field holds the path of a
// --models file, which main makes exclusive with every per-model option.
struct Options {
  std::vector<std::string> definitions;
  std::string output;
  std::map<std::string, std::string> model;  // a model's keys (models.h) by option
  std::string models;
  BatteryOptions battery;
  bool figures = true;
  bool report = true;
  bool list = false;
  std::vector<double> figureSize;  // inches, W and H; empty: the figures' own
  double dpi = 0;                  // 0: the figures' own
  bool quiet = false;
};

// Every table is registered as an output in the folder, copied to the scratch folder for
// figures.py and report.py, and comparison.tsv is also echoed on standard output.
const std::vector<std::string> kTables = {"experiments.tsv", "learners.tsv", "conditions.tsv",
                                          "fit.tsv",         "lengths.tsv",  "comparison.tsv"};

// The folder this program is in, links followed.
std::string programFolder() {
  // readlink does not end the path with a null, so only size bytes are used, and sizeof path - 1
  // keeps the read within the buffer.
  char path[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // If readlink fails, program is empty; rfind then gives npos and substr returns "", so the
  // folder is "".
  const std::string program = size > 0 ? std::string(path, static_cast<size_t>(size)) : "";
  return program.substr(0, program.rfind('/'));
}

// FOLDER/../RELATIVE without the "..": /usr/bin/../share is /usr/share.
std::string besideProgram(const std::string& relative) {
  // lexically_normal removes the ".." by text alone and follows no links, so a folder reached
  // through a symbolic link keeps its own spelling.
  return (std::filesystem::path(programFolder()) / relative).lexically_normal().string();
}

// Tests only whether the path is readable by this process; a readable directory also passes.
bool isFile(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// Whether this program runs from its build folder.
bool inBuildTree() {
  // Comparing canonical paths makes a build folder reached through links or ".." count as the
  // same; realpath allocates both results, which are freed before returning.
  char* here = ::realpath(programFolder().c_str(), nullptr);
  char* build = ::realpath(SYLLEX_BUILD_DIR, nullptr);
  const bool same = here != nullptr && build != nullptr && std::strcmp(here, build) == 0;
  std::free(here);
  std::free(build);
  return same;
}

// Where the shipped definitions are: share/syllex/experiments beside the
// program's prefix when installed, the sources' experiments/ from the build
// folder.
std::vector<std::string> definitionFolders() {
  std::vector<std::string> folders;
  // The sources' folder comes first, so from the build folder the definitions in the source tree
  // are found before an installed copy.
  if (inBuildTree()) folders.push_back(std::string(SYLLEX_SOURCE_DIR) + "/experiments");
  folders.push_back(besideProgram("../share/syllex/experiments"));
  return folders;
}

// The package syllex's pure-Python modules that draw the figures and write
// the report: the build folder's python/syllex/, or where the package is
// installed beside the program's prefix (Debian's lib/python3/dist-packages,
// or the interpreter's own folder), or share/syllex/python/syllex when the
// commands were installed without the module.
std::string pageModules() {
  const std::string version = SYLLEX_PYTHON_VERSION;
  for (const std::string& candidate :
       {besideProgram("python/syllex"), besideProgram("../lib/python3/dist-packages/syllex"),
        besideProgram("../lib/python" + version + "/dist-packages/syllex"),
        besideProgram("../lib/python" + version + "/site-packages/syllex"),
        besideProgram("../share/syllex/python/syllex")}) {
    // The first candidate holding both scripts wins, in the order listed: build tree, then
    // dist-packages, then the versioned dist-packages and site-packages, then share.
    if (isFile(candidate + "/figures.py") && isFile(candidate + "/report.py")) return candidate;
  }
  throw OutputError("the package syllex's figures.py and report.py are not installed beside " +
                    programFolder() +
                    "; --no-figures --no-report skips the figures and the report");
}

// Each argument a definition: a path, or the name of a shipped one.
std::vector<std::pair<std::string, std::string>> definitionPaths(
    const std::vector<std::string>& arguments) {
  std::vector<std::pair<std::string, std::string>> paths;  // argument, path
  std::vector<std::string> folders;
  for (const std::string& argument : arguments) {
    // An argument is a path when it is "-", names an existing file, or cannot be a definition
    // name; otherwise it is looked up. A lone "frank2010" with no such file in the working folder
    // is found among the shipped definitions.
    if (argument == "-" || ::access(argument.c_str(), F_OK) == 0 || !isDefinitionName(argument)) {
      paths.emplace_back(argument, argument);
    } else {
      // The folders are computed once, and only if some argument needs a lookup.
      if (folders.empty()) folders = definitionFolders();
      paths.emplace_back(argument, findDefinition(argument, folders));
    }
  }
  return paths;
}

int listDefinitions() {
  std::cout << "name\texperiments\tcitation\tfile\n";
  // Tabs and line breaks become blanks, so each definition stays one row with four columns. The
  // experiment names, joined by blanks, are written without this step.
  const auto field = [](std::string text) {
    for (char& c : text) {
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
  };
  for (const ShippedDefinition& d : shippedDefinitions(definitionFolders())) {
    std::string names;
    for (const std::string& e : d.experiments) names += (names.empty() ? "" : " ") + e;
    std::cout << d.name << '\t' << names << '\t' << field(d.citation) << '\t' << field(d.path)
              << '\n';
  }
  return 0;
}

// The model of the options, read as a models file's would be.
std::vector<Model> modelsOf(const Options& options) {
  // A models file replaces the per-model options; main makes the two exclusive, so at most one of
  // them is given.
  if (!options.models.empty()) return readModels(options.models);
  std::vector<ModelKey> keys;
  for (const ModelKeyInfo& info : modelKeys()) {
    const auto given = options.model.find(info.key);
    if (given != options.model.end()) {
      // Only keys given on the command line are passed, with their option spelling, so keys left
      // out are set by readModel, not here.
      keys.push_back({info.key, given->second, modelOption(info.key), "", 0});
    }
  }
  return {readModel(keys)};
}

// Paths are relative to the output folder: experiment "e1", condition "c2" and seed 7 give
// "keep/e1/c2/7", to which each file's extension is added.
std::string keepFolder(const Experiment& experiment, const Condition& condition) {
  return "keep/" + experiment.name + "/" + condition.name;
}

std::string keepStem(const Experiment& experiment, const Condition& condition, uint64_t seed) {
  return keepFolder(experiment, condition) + "/" + std::to_string(seed);
}

// A cut design's stream, for a TP model with that data fraction.
std::string cutExtension(double fraction) { return ".data-" + exactNumber(fraction) + ".txt"; }

// A shell word: as it is when it is plain, else in single quotes.
std::string shellWord(const std::string& word) {
  // A non-empty word made only of these characters needs no quoting; anything else, the empty word
  // included, is single-quoted.
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-.,/:=+@%") == std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  // A single quote cannot appear inside single quotes, so it becomes '\'' (close, escaped quote,
  // reopen): it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The time of the run, UTC; SOURCE_DATE_EPOCH, when set, stands for it (a
// reproducible page).
std::string runTime() {
  std::time_t when = std::time(nullptr);
  if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(fixed, &end, 10);
    // The variable is used only when it is a non-empty string of which strtoll reads every
    // character; otherwise the clock gives the time.
    if (*fixed != '\0' && *end == '\0') when = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

// What was run, for the report: the command line, the definitions, the
// models and the battery's settings.
std::string runJson(const std::vector<std::string>& argv, const Options& options,
                    const std::vector<std::pair<std::string, std::string>>& paths,
                    const std::vector<std::vector<Experiment>>& read,
                    const std::vector<Model>& models, size_t conditions) {
  std::string command;
  // Each word is quoted as a shell would need it, so the recorded command can be pasted back to
  // repeat the run.
  for (const std::string& word : argv) command += (command.empty() ? "" : " ") + shellWord(word);
  Json run = Json::object();
  run.add("command", Json::string(command))
      .add("version", Json::string(std::string("syllex ") + SYLLEX_VERSION))
      .add("time", Json::string(runTime()));
  Json definitions = Json::array();
  for (size_t i = 0; i < paths.size(); ++i) {
    Json d = Json::object();
    // A name is recorded only when the argument was resolved to a shipped file; read[i] matches
    // paths[i] because both were built in the same loop order.
    if (paths[i].first != paths[i].second) d.add("name", Json::string(paths[i].first));
    d.add("file", Json::string(paths[i].second));
    Json names = Json::array();
    for (const Experiment& e : read[i]) names.push(Json::string(e.name));
    d.add("experiments", std::move(names));
    // The citation is taken from the first experiment of the file, and is empty when the file
    // holds none.
    d.add("citation", Json::string(read[i].empty() ? "" : read[i][0].citation));
    definitions.push(std::move(d));
  }
  run.add("definitions", std::move(definitions));
  Json list = Json::array();
  for (const Model& model : models) {
    Json m = Json::object();
    m.add("label", Json::string(modelLabel(model)))
        .add("model", Json::string(choiceName(model.kind)));
    if (model.kind == ModelKind::kTransitional) {
      m.add("measure", Json::string(choiceName(model.tp.measure)))
          .add("score", Json::string(choiceName(model.tp.score)));
      if (model.tp.smoothed) m.add("smoothing", Json::number(model.tp.smoothing));
      m.add("data_fraction", Json::number(model.dataFraction));
    } else if (model.kind == ModelKind::kParser) {
      const ParserParameters& p = model.parser;
      m.add("smallest_percept", Json::integer(p.smallestPercept))
          .add("largest_percept", Json::integer(p.largestPercept))
          .add("threshold", Json::number(p.threshold))
          .add("new_unit_weight", Json::number(p.newUnitWeight))
          .add("gain", Json::number(p.gain))
          .add("forgetting", Json::number(p.forgetting))
          .add("interference", Json::number(p.interference));
    } else {
      m.add("memory", Json::number(model.memory))
          .add("focus", Json::number(model.focus))
          .add("memory_sd", Json::number(model.memorySd))
          .add("focus_sd", Json::number(model.focusSd));
    }
    if (model.searchedParameters > 0) {
      m.add("searched_parameters", Json::integer(model.searchedParameters));
    }
    list.push(std::move(m));
  }
  run.add("models", std::move(list));
  const BatteryOptions& b = options.battery;
  Json battery = Json::object();
  battery.add("learners", Json::integer(b.learners))
      .add("seed", Json::string(std::to_string(b.seed)))
      .add("conditions", Json::integer(static_cast<long long>(conditions)))
      .add("trials", Json::string(b.trials > 0 ? std::to_string(b.trials) : "every pair once"))
      .add("bootstrap", Json::integer(b.resamples))
      .add("threads",
           Json::string(b.threads > 0 && b.threads < availableCores()
                            ? std::to_string(b.threads)
                            : "the cores available (" + std::to_string(availableCores()) + ")"))
      .add("keep", Json::string(b.keep ? "yes, in keep/" : "no"));
  run.add("battery", std::move(battery));
  return run.lines().text();
}

void writeScratch(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Closing first flushes the buffer, so a failed write shows in the stream state before the
  // check.
  out.close();
  if (!out) throw OutputError(path + ": cannot write the figures' scratch file");
}

std::string readScratch(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A missing file fails the stream open, which is reported here as the scripts not having written
  // their output.
  if (!in) throw OutputError(path + ": the figures or the report were not written");
  return text.str();
}

// Checks, before the work, that the interpreter runs and finds what the
// figures need.
void checkPython(RunFolder& folder, bool figures) {
  // Exit status 3 tells missing modules apart from an interpreter that does not start at all;
  // without figures, "pass" only checks that it runs. The -E flag makes the interpreter ignore
  // PYTHON environment variables.
  const std::string code =
      figures ? "import importlib.util as u, sys; "
                "sys.exit(0 if u.find_spec('matplotlib') and u.find_spec('numpy') else 3)"
              : "pass";
  const int status = folder.runChild({SYLLEX_PLOT_PYTHON, "-E", "-c", code});
  if (status == 3) {
    throw OutputError(std::string("figures: matplotlib is missing for ") + SYLLEX_PLOT_PYTHON +
                      " (Debian: python3-matplotlib); --no-figures skips the figures");
  }
  if (status != 0) {
    throw OutputError(std::string(SYLLEX_PLOT_PYTHON) +
                      " does not run; --no-figures --no-report skips the figures and the report");
  }
}

// Ordering matters here: everything that can be refused (arguments, names, budgets, output
// clashes, the interpreter) is checked before the battery runs, and nothing is written until the
// single commit at the end.
int experiment(const Options& options, const std::vector<std::string>& argv) {
  if (options.list) {
    if (!options.definitions.empty() || !options.output.empty()) {
      throw UsageError("--list takes no DEFINITION and no -o");
    }
    return listDefinitions();
  }
  if (options.definitions.empty()) throw UsageError("DEFINITION is required (or --list)");
  if (options.output.empty()) throw UsageError("--output is required");
  OutputSet outputs;
  const auto paths = definitionPaths(options.definitions);
  std::vector<std::string> inputs;
  for (const auto& [argument, path] : paths) {
    outputs.addInput(path, "DEFINITION");
    inputs.push_back(path);
  }
  outputs.addInput(options.models, "--models");
  inputs.push_back(options.models);
  const std::vector<Model> models = modelsOf(options);
  std::vector<Experiment> experiments;
  std::vector<std::vector<Experiment>> read;
  for (const auto& [argument, path] : paths) {
    read.push_back(readExperiments(path));
    for (const Experiment& e : read.back()) experiments.push_back(e);
  }
  // Names must be distinct across all the definitions together, because each name becomes a file
  // name (NAME.png, keep/NAME/).
  checkDistinctNames(experiments);
  // The budgets before any folder, lock or kept file is planned: a run too
  // large to make is refused at once, --keep or not.
  checkBattery(experiments, models, options.battery);
  const std::string folderName = options.output;
  const auto at = [&](const std::string& name) {
    return (std::filesystem::path(folderName) / name).lexically_normal().string();
  };

  // Every output is known before the work, so that one that would replace an
  // input is refused at once; the folder is made, checked and locked then.
  std::map<std::string, OutputFile*> tables;
  // Each output is registered under its normalized path inside the folder, next to the inputs
  // registered above, so that checkDistinct can compare them all.
  for (const std::string& name : kTables) tables[name] = &outputs.add(at(name), "-o");
  std::vector<std::string> names;
  for (const Experiment& e : experiments) names.push_back(e.name);
  std::map<std::string, OutputFile*> pages;
  if (options.figures) {
    for (const std::string& name : names) {
      for (const char* extension : {".png", ".svg"}) {
        pages[name + extension] = &outputs.add(at(name + extension), "-o");
      }
    }
  }
  if (options.report) pages["report.html"] = &outputs.add(at("report.html"), "-o");
  // The manifest exists only with --keep; the null pointer marks that no manifest is written.
  OutputFile* manifest = options.battery.keep ? &outputs.add(at(kKeptManifest), "-o") : nullptr;
  const std::vector<double> fractions = keptFractions(models);
  std::vector<std::string> extensions = {".txt", ".pairs.tsv"};
  // Each kept learner gets one file per extension: with the fractions {0.5}, that is .txt,
  // .pairs.tsv and one cut file.
  for (double fraction : fractions) extensions.push_back(cutExtension(fraction));
  std::vector<std::string> kept;
  std::map<std::string, size_t> keptIndex;
  size_t conditions = 0;
  for (const Experiment& e : experiments) {
    for (const Condition& condition : e.conditions) {
      if (options.battery.keep) {
        // The seed depends on the condition's index counted over every experiment in order; the
        // --seed help gives seed + c N + i, so with seed 1, N 10, c 2 and i 3 the seed is 24.
        for (int i = 0; i < options.battery.learners; ++i) {
          const uint64_t seed =
              learnerSeed(options.battery.seed, conditions, options.battery.learners, i);
          for (const std::string& extension : extensions) {
            // keptIndex maps each path to its position in kept, the order given to planKept and
            // later to writeKept. keptIndex.at below throws on any stem not planned here, so these
            // seeds must match those of the battery's kept learners.
            keptIndex[keepStem(e, condition, seed) + extension] = kept.size();
            kept.push_back(keepStem(e, condition, seed) + extension);
          }
        }
      }
      // The counter runs even without --keep, so after the loop it holds the total number of
      // conditions reported in run.json.
      ++conditions;
    }
  }
  outputs.checkDistinct();
  // The folder is made only after checkDistinct has passed, and it receives the input paths.
  RunFolder folder(folderName, inputs);
  if (options.battery.keep) folder.planKept(kept);
  std::string modules;
  // The modules are found and the interpreter checked before the battery, so a missing interpreter
  // fails at once instead of after a long run.
  if (options.figures || options.report) {
    modules = pageModules();
    checkPython(folder, options.figures);
  }

  Battery battery;
  {
    // The messages and the progress bar live only inside this block, so they are finished before
    // the learners' messages are replayed and the tables are built.
    PrefixedMessages messages;
    ProgressBar bar(!options.quiet, "learners");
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
  // Each kept learner to its file as it comes, its text then let go.
  for (KeptLearner& k : battery.kept) {
    const std::string stem =
        keepStem(battery.experiments[k.experiment],
                 battery.experiments[k.experiment].conditions[k.condition], k.seed);
    folder.writeKept(keptIndex.at(stem + ".txt"), k.stream);
    folder.writeKept(keptIndex.at(stem + ".pairs.tsv"), k.pairs);
    for (size_t f = 0; f < fractions.size(); ++f) {
      folder.writeKept(keptIndex.at(stem + cutExtension(fractions[f])), k.cut[f]);
    }
    // Swapping with an empty object releases the memory, which clear() need not do, so the kept
    // texts do not all stay in memory at once.
    std::string().swap(k.stream);
    std::string().swap(k.pairs);
    std::vector<std::string>().swap(k.cut);
  }
  if (manifest != nullptr) manifest->text() = folder.manifest();
  if (options.figures || options.report) {
    // The Python scripts read the tables as files from the scratch folder, so every table is
    // written there before either script runs.
    const std::string& scratch = folder.scratch();
    for (const std::string& name : kTables)
      writeScratch(scratch + "/" + name, tables[name]->text());
    if (options.figures) {
      std::vector<std::string> command = {SYLLEX_PLOT_PYTHON,      "-B",         "-E",
                                          modules + "/figures.py", "experiment", scratch};
      // The option expects exactly two values, so indices 0 and 1 are present whenever the vector
      // is not empty.
      if (!options.figureSize.empty()) {
        std::ostringstream size;
        size << options.figureSize[0] << "," << options.figureSize[1];
        command.insert(command.end(), {"--figure-size", size.str()});
      }
      // Zero means the option was not given; the script then keeps its own resolution.
      if (options.dpi > 0) {
        std::ostringstream dpi;
        dpi << options.dpi;
        command.insert(command.end(), {"--dpi", dpi.str()});
      }
      if (folder.runChild(command) != 0) {
        throw OutputError("figures: " + modules + "/figures.py failed; --no-figures skips them");
      }
      // These pages were registered only when figures are on, which is the only case in which this
      // runs, so pages.at finds each one.
      for (const std::string& name : names) {
        for (const char* extension : {".png", ".svg"}) {
          pages.at(name + extension)->text() = readScratch(scratch + "/" + name + extension);
        }
      }
    }
    if (options.report) {
      // run.json is written only for the report, from the same argv, paths and read data, with the
      // condition count found above.
      writeScratch(scratch + "/run.json", runJson(argv, options, paths, read, models, conditions));
      if (folder.runChild({SYLLEX_PLOT_PYTHON, "-B", "-E", modules + "/report.py", "experiment",
                           scratch, "--run", scratch + "/run.json"}) != 0) {
        throw OutputError("report: " + modules + "/report.py failed; --no-report skips it");
      }
      pages.at("report.html")->text() = readScratch(scratch + "/report.html");
    }
  }
  {
    // Kept files and the rest together: a failure puts the kept ones back.
    HeldSignals held;
    // The kept files are committed first; if writing the other outputs fails, rollbackKept
    // restores the kept ones and the error propagates, while finishKept and succeeded run only
    // after both steps have worked.
    folder.commitKept();
    try {
      outputs.commit();
    } catch (...) {
      folder.rollbackKept();
      throw;
    }
    folder.finishKept();
    folder.succeeded();
  }
  const std::string& comparison = tables["comparison.tsv"]->text();
  // At a terminal the table is aligned and rounded by terminalTable; in a pipe the exact TSV
  // passes through unchanged.
  std::cout << (::isatty(STDOUT_FILENO) ? terminalTable(comparison) : comparison);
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
               "comparison.tsv (models by experiment, also on standard output: at a terminal "
               "rounded to 3 significant digits and aligned, else exact), experiments.tsv "
               "(sources), a figure per experiment (PNG, SVG) and report.html, one page of it "
               "all.",
               "DEFINITION is a file, or the name of a shipped definition (frank2010; --list "
               "shows them). The definition's keys: experiments/README.md. DIR is locked while "
               "a run writes to it.");
  Options options;
  app.add_option("DEFINITION", options.definitions,
                 "Experiment definitions: YAML files, or names of shipped ones");
  app.add_option("-o,--output", options.output, "The folder of the outputs");
  app.add_flag("--list", options.list,
               "List the shipped definitions (name, experiments, citation, file) and exit");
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
    // Each per-model option excludes --models, so the parser refuses mixing the two.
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
               "DIR/keep/EXPERIMENT/CONDITION/SEED.txt and SEED.pairs.tsv, in place of those "
               "an earlier run listed in DIR/.syllex-kept");
  // The "{false}" suffix makes the flag store false when it is given, so --no-figures turns
  // figures off.
  app.add_flag("--no-figures{false}", options.figures, "Write no figure");
  app.add_flag("--no-report{false}", options.report, "Write no report.html");
  // The two values are split at the comma, and each must lie between 0.5 and 100; an empty default
  // string shows no default in the help.
  app.add_option("--figure-size", options.figureSize,
                 "W,H: the figures' size in inches (default 8,4.5, a 16:9 slide)")
      ->delimiter(',')
      ->expected(2)
      ->type_name("W,H")
      ->check(CLI::Range(0.5, 100.0))
      ->default_str("");
  app.add_option("--dpi", options.dpi, "The figures' dots an inch (default 150)")
      ->type_name("N")
      ->check(CLI::Range(10.0, 2400.0))
      ->default_str("");
  app.add_flag("-q,--quiet", options.quiet, "No progress bar; only errors on standard error");
  // The arguments are copied before parsing, so runJson can rebuild the command exactly as it was
  // typed.
  const std::vector<std::string> arguments(argv, argv + argc);
  return runCommand(app, argc, argv, [&] { return experiment(options, arguments); });
}
