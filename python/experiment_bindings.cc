// syllex.experiment(): the experiment battery and its tables as pandas
// DataFrames, the same tables syllex-experiment writes.
#include "experiment_bindings.h"

#include <pybind11/stl.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "progress.h"
#include "research/experiments/experiment.h"
#include "research/experiments/experiment_file.h"
#include "research/experiments/models.h"
#include "text.h"

namespace syllex_python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Definitions: an os.PathLike is a file, a str the YAML text itself; or a
// list of those.
std::vector<Experiment> experimentsFrom(py::handle definitions) {
  // A single str or os.PathLike is one definition; anything else is iterated as a list of them, so
  // an empty list yields no experiments.
  std::vector<py::handle> items;
  if (isText(definitions) || isPath(definitions)) {
    items.push_back(definitions);
  } else {
    for (py::handle item : definitions) items.push_back(item);
  }
  std::vector<Experiment> experiments;
  for (py::handle item : items) {
    // Each item is read while the GIL is held, since it may still be a Python object.
    const Input input = readInputObject(item, "a definition", "<text>");
    // A file's participant tables are beside it; text's, in the current folder.
    const std::string folder = isPath(item) ? definitionFolder(input.name) : "";
    for (Experiment& e : parseExperiments(input.text, input.name, folder)) {
      experiments.push_back(std::move(e));
    }
  }
  // The check runs once over the merged list, so it sees experiments from different definitions
  // side by side.
  checkDistinctNames(experiments);
  return experiments;
}

// A value of a model's key as its text, as a models file would hold it: a
// str as it is, a number in Python's own shortest form, a bool as YAML's
// true or false (which no number key takes).
std::string keyText(py::handle value, const std::string& origin) {
  // bool is tested before int because Python's True and False are ints too; in the other order
  // True would be written as True, its repr, instead of true.
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "true" : "false";
  if (py::isinstance<py::int_>(value) || py::isinstance<py::float_>(value)) {
    // repr gives Python's shortest text that reads back to the same value: 0.1 gives 0.1, 1e-05
    // stays 1e-05, and an int gives its digits.
    return py::repr(value).cast<std::string>();
  }
  if (isText(value)) return cText(value, origin.c_str());
  throw py::type_error(origin + ": expected a str or a number, not " +
                       py::repr(py::type::of(value)).cast<std::string>());
}

// A model from a dict (or keyword arguments) of models.h's keys; where names
// it in messages ("models[2]").
Model modelFrom(const py::dict& fields, const std::string& where) {
  std::vector<ModelKey> keys;
  for (auto entry : fields) {
    if (!isText(entry.first)) throw py::type_error(where + ": keys must be str");
    const std::string key = entry.first.cast<std::string>();
    const std::string origin = where.empty() ? key : where + "['" + key + "']";
    // Each entry becomes a key with its text and an origin for messages, such as
    // models[2]['memory'] or, for keyword arguments where where is empty, memory alone; keys keep
    // the dict's order.
    keys.push_back({key, keyText(entry.second, origin), origin, "", 0});
  }
  return readModel(keys);
}

// Parses a TSV table from memory into a pandas DataFrame. The named text columns are read as str,
// so a condition named 1 or 01 keeps its text; with keep_default_na off only NA marks a missing
// value, so a cell such as nan or an empty one is not taken for one.
py::object frame(const std::string& tsv, const std::vector<std::string>& textColumns) {
  py::module_ pandas = py::module_::import("pandas");
  py::dict types;
  for (const std::string& column : textColumns) types[py::str(column)] = "str";
  return pandas.attr("read_csv")(py::module_::import("io").attr("StringIO")(tsv), "sep"_a = "\t",
                                 "na_values"_a = py::make_tuple("NA"), "keep_default_na"_a = false,
                                 "dtype"_a = types);
}

// Holds the Battery so the Python class owns one, handed over as a unique_ptr by experiment().
struct PyBattery {
  Battery battery;
};

}  // namespace

void bindExperiment(py::module_& m) {
  // Each property rebuilds its table on every access: the battery is written as TSV text and
  // parsed again by pandas, so a caller reading a table often should keep the DataFrame.
  py::class_<PyBattery>(m, "Battery",
                        "The results of experiment(): tables as pandas DataFrames, with the\n"
                        "columns of the files syllex-experiment writes.")
      .def_property_readonly(
          "learners",
          [](const PyBattery& b) {
            return frame(learnersTsv(b.battery), {"model", "experiment", "condition"});
          },
          "A row per model and simulated learner: model experiment condition seed\n"
          "memory focus score luce advantage accuracy held_out_accuracy.")
      .def_property_readonly(
          "conditions",
          [](const PyBattery& b) {
            return frame(conditionsTsv(b.battery), {"model", "experiment", "condition", "measure"});
          },
          "A row per model and condition: the model's mean (hard choice), standard\n"
          "error and Cohen's d against the human mean, standard error and d; the\n"
          "expected accuracy at the fit and its spread against people's.")
      .def_property_readonly(
          "fit",
          [](const PyBattery& b) {
            return frame(fitTsv(b.battery), {"model", "kind", "experiment", "predicted"});
          },
          "The likelihood fit and the agreement: for each model, then each\n"
          "reference, a row of the joint fit (experiment '*': tau, epsilon,\n"
          "log-likelihood, parameters, AIC, BIC, held-out log-likelihood) and a row\n"
          "per percent-correct experiment (its parts; r and RMSE with 95%\n"
          "intervals over learners and participants).")
      .def_property_readonly(
          "lengths",
          [](const PyBattery& b) {
            return frame(lengthsTsv(b.battery), {"model", "kind", "experiment", "syllables"});
          },
          "A row per model, percent-correct experiment and word length (then\n"
          "'all'): the model's accuracy and spread beside people's.")
      .def_property_readonly(
          "comparison",
          [](const PyBattery& b) {
            return frame(comparisonTsv(b.battery), {"model", "kind"});
          },
          "A row per model, then per reference: log-likelihood, AIC, BIC, held-out\n"
          "log-likelihood, mean r (an undefined r counted as 0), mean RMSE, then\n"
          "each experiment's r and RMSE, or Cohen's d for a preference experiment.")
      .def_property_readonly(
          "experiments",
          [](const PyBattery& b) {
            return frame(experimentsTsv(b.battery), {"experiment", "file", "report", "varied",
                                                     "title", "citation", "human_source"});
          },
          "A row per experiment: its file, report, factor, title and sources.")
      .def_property_readonly(
          "messages",
          [](const PyBattery& b) {
            std::vector<std::string> lines;
            // Each learner's message text is split at line ends and each line gets its experiment,
            // condition and seed in front; m.experiment and m.condition index the battery's own
            // lists, and a text with no lines adds nothing.
            for (const LearnerMessages& m : b.battery.messages) {
              const Experiment& e = b.battery.experiments[m.experiment];
              const std::string where =
                  e.name + "/" + e.conditions[m.condition].name + "/" + std::to_string(m.seed);
              std::istringstream text(m.text);
              for (std::string line; std::getline(text, line);)
                lines.push_back(where + ": " + line);
            }
            return pyList(lines);
          },
          "The engine's messages, a str a line: EXPERIMENT/CONDITION/SEED: text.")
      .def_property_readonly(
          "seconds", [](const PyBattery& b) { return b.battery.seconds; }, "The run's wall time.")
      .def("__repr__", [](const PyBattery& b) {
        return py::str("<syllex.Battery: {} experiments, {} models, {} learners>")
            .format(b.battery.experiments.size(), b.battery.models.size(),
                    b.battery.learners.size());
      });

  // The docstring lists every key modelKeys reports with its help, so a new model key appears in
  // help(experiment) without this text being edited.
  std::string keysDoc;
  for (const ModelKeyInfo& info : modelKeys())
    keysDoc += std::string("\n  ") + info.key + ": " + info.help;
  static const std::string doc =
      "experiment(definitions, *, models=None, learners=100, seed=1, trials=0,\n"
      "           threads=None, bootstrap=1000, **model) -> Battery\n\n"
      "Runs experiment definitions on simulated learners, as syllex-experiment does,\n"
      "with the GIL released. definitions: an os.PathLike path to a YAML file, a str\n"
      "of YAML (its participant tables relative to the current folder), or a list of\n"
      "those. The model: keyword arguments, or models, a list of dicts, each of the\n"
      "same keys (as a models file holds them):" +
      keysDoc +
      "\nLearner i of the c-th condition has seed seed + c learners + i. trials: score\n"
      "that many trials drawn from the pairs (0: every pair once). threads: default\n"
      "the cores this process may use. Returns a Battery of DataFrames.";
  m.def(
      "experiment",
      [](py::handle definitions, py::object models, int learners, uint64_t seed, long trials,
         py::object threads, int bootstrap, py::kwargs model) {
        const std::vector<Experiment> experiments = experimentsFrom(definitions);
        std::vector<Model> list;
        if (!models.is_none()) {
          // models and model keywords exclude each other: with models given, any keyword beyond
          // the named parameters is an error rather than being merged into each dict.
          if (py::len(model) > 0) {
            throw py::value_error("models= lists the models: give no model keyword beside it");
          }
          size_t index = 0;
          // Every entry must be a dict; index numbers the entries from 0 in messages.
          for (py::handle fields : models) {
            if (!py::isinstance<py::dict>(fields)) {
              throw py::type_error("models[" + std::to_string(index) + "]: expected a dict");
            }
            list.push_back(modelFrom(py::reinterpret_borrow<py::dict>(fields),
                                     "models[" + std::to_string(index++) + "]"));
          }
          // Labels are checked only across a list; a single keyword model is not checked.
          checkModelLabels(list);
        } else {
          // Without models the keyword arguments form the one model, with origins that are the
          // bare key names; no keywords give readModel an empty list.
          list.push_back(modelFrom(model, ""));
        }
        BatteryOptions options;
        options.learners = learners;
        options.seed = seed;
        options.trials = trials;
        options.resamples = bootstrap;
        // None becomes 0 in the options.
        options.threads = threads.is_none() ? 0 : threads.cast<int>();
        // The result is made before the GIL is released and returned as a unique_ptr, which the
        // Battery class takes over as its holder.
        auto result = std::make_unique<PyBattery>();
        // Made here while the GIL is still held; the progress callback forwards each count to it
        // from inside runBattery, where the GIL is released.
        ProgressCheck interrupted;
        {
          // Everything runBattery reads is plain C++ by now, so no Python object is touched
          // without the GIL; if it throws, the release's destructor takes the GIL back before the
          // exception reaches pybind11.
          py::gil_scoped_release released;
          result->battery = runBattery(experiments, list, options,
                                       [&](long done, long total) { interrupted(done, total); });
        }
        return result;
      },
      py::arg("definitions"), py::kw_only(), py::arg("models") = py::none(),
      py::arg("learners") = 100, py::arg("seed") = 1, py::arg("trials") = 0,
      py::arg("threads") = py::none(), py::arg("bootstrap") = 1000, doc.c_str());
}

}  // namespace syllex_python
