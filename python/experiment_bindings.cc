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
#include "text.h"

namespace syllex_python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Definitions: an os.PathLike is a file, a str the YAML text itself; or a
// list of those.
std::vector<Experiment> experimentsFrom(py::handle definitions) {
  std::vector<py::handle> items;
  if (isText(definitions) || isPath(definitions)) {
    items.push_back(definitions);
  } else {
    for (py::handle item : definitions) items.push_back(item);
  }
  std::vector<Experiment> experiments;
  for (py::handle item : items) {
    const Input input = readInputObject(item, "a definition", "<text>");
    for (Experiment& e : parseExperiments(input.text, input.name)) {
      experiments.push_back(std::move(e));
    }
  }
  checkDistinctNames(experiments);
  return experiments;
}

Model modelFrom(const py::dict& fields) {
  Model model;
  for (auto entry : fields) {
    const std::string key = entry.first.cast<std::string>();
    py::handle value = entry.second;
    if (key == "label") {
      model.label = value.cast<std::string>();
    } else if (key == "model") {
      const std::string kind = value.cast<std::string>();
      if (kind == "tp") {
        model.kind = ModelKind::kTransitional;
      } else if (kind != "learner") {
        throw py::value_error("model must be \"learner\" or \"tp\", not \"" + kind + "\"");
      }
    } else if (key == "memory") {
      model.memory = value.cast<double>();
    } else if (key == "focus") {
      model.focus = value.cast<double>();
    } else if (key == "memory_sd") {
      model.memorySd = value.cast<double>();
    } else if (key == "focus_sd") {
      model.focusSd = value.cast<double>();
    } else if (key == "measure") {
      const std::string name = value.cast<std::string>();
      if (!parseChoice(name, &model.measure)) {
        throw py::value_error("measure must be \"ftp\", \"btp\" or \"mi\", not \"" + name + "\"");
      }
    } else {
      throw py::value_error("unknown key \"" + key + "\" in a model");
    }
  }
  try {
    checkModel(model);
  } catch (const std::invalid_argument& e) {
    throw py::value_error(e.what());
  }
  return model;
}

py::object frame(const std::string& tsv, const std::vector<std::string>& textColumns) {
  py::module_ pandas = py::module_::import("pandas");
  py::dict types;
  for (const std::string& column : textColumns) types[py::str(column)] = "str";
  return pandas.attr("read_csv")(py::module_::import("io").attr("StringIO")(tsv), "sep"_a = "\t",
                                 "na_values"_a = py::make_tuple("NA"), "keep_default_na"_a = false,
                                 "dtype"_a = types);
}

struct PyBattery {
  Battery battery;
};

}  // namespace

void bindExperiment(py::module_& m) {
  py::class_<PyBattery>(m, "Battery",
                        "The results of experiment(): tables as pandas DataFrames, with the\n"
                        "columns of the files syllex-experiment writes.")
      .def_property_readonly(
          "learners",
          [](const PyBattery& b) {
            return frame(learnersTsv(b.battery), {"model", "experiment", "condition"});
          },
          "A row per model and simulated learner: model experiment condition seed\n"
          "memory focus score luce advantage.")
      .def_property_readonly(
          "conditions",
          [](const PyBattery& b) {
            return frame(conditionsTsv(b.battery), {"model", "experiment", "condition", "measure"});
          },
          "A row per model and condition: the model's mean, standard error and t\n"
          "against the human mean, standard error and t.")
      .def_property_readonly(
          "fit",
          [](const PyBattery& b) {
            return frame(fitTsv(b.battery), {"model", "experiment"});
          },
          "A row per model and percent-correct experiment: Pearson r with its\n"
          "bootstrap 95% interval, and the RMSE in percentage points.")
      .def_property_readonly(
          "comparison",
          [](const PyBattery& b) { return frame(comparisonTsv(b.battery), {"model"}); },
          "A row per model: mean r (an undefined r counted as 0), mean RMSE, then\n"
          "each experiment's r and RMSE, or t for a preference experiment.")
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

  m.def(
      "experiment",
      [](py::handle definitions, const std::string& model, double memory, double focus,
         double memorySd, double focusSd, const std::string& measure, py::object label,
         py::object models, int learners, uint64_t seed, long trials, py::object threads,
         int bootstrap) {
        const std::vector<Experiment> experiments = experimentsFrom(definitions);
        std::vector<Model> list;
        if (!models.is_none()) {
          for (py::handle fields : models) list.push_back(modelFrom(py::cast<py::dict>(fields)));
        } else {
          py::dict fields("model"_a = model, "memory"_a = memory, "focus"_a = focus,
                          "memory_sd"_a = memorySd, "focus_sd"_a = focusSd);
          if (model == "tp") {
            fields = py::dict("model"_a = model, "measure"_a = measure);
          }
          if (!label.is_none()) fields["label"] = label;
          list.push_back(modelFrom(fields));
        }
        BatteryOptions options;
        options.learners = learners;
        options.seed = seed;
        options.trials = trials;
        options.resamples = bootstrap;
        options.threads = threads.is_none() ? 0 : threads.cast<int>();
        auto result = std::make_unique<PyBattery>();
        ProgressCheck interrupted;
        try {
          py::gil_scoped_release released;
          result->battery = runBattery(experiments, list, options,
                                       [&](long done, long total) { interrupted(done, total); });
        } catch (const std::invalid_argument& e) {
          throw py::value_error(e.what());
        }
        return result;
      },
      py::arg("definitions"), py::kw_only(), py::arg("model") = "learner",
      py::arg("memory") = 150.0, py::arg("focus") = 25.0, py::arg("memory_sd") = 0.0,
      py::arg("focus_sd") = 0.0, py::arg("measure") = "ftp", py::arg("label") = py::none(),
      py::arg("models") = py::none(), py::arg("learners") = 100, py::arg("seed") = 1,
      py::arg("trials") = 0, py::arg("threads") = py::none(), py::arg("bootstrap") = 1000,
      "experiment(definitions, *, model='learner', memory=150, focus=25, memory_sd=0,\n"
      "           focus_sd=0, measure='ftp', label=None, models=None, learners=100,\n"
      "           seed=1, trials=0, threads=None, bootstrap=1000) -> Battery\n\n"
      "Runs experiment definitions on simulated learners, as syllex-experiment does,\n"
      "with the GIL released. definitions: an os.PathLike path to a YAML file, a str\n"
      "of YAML, or a list of those. model: 'learner' (a population when memory_sd or\n"
      "focus_sd is above 0) or 'tp' with measure 'ftp', 'btp' or 'mi'. models: a list\n"
      "of dicts with the keys label, model, memory, focus, memory_sd, focus_sd and\n"
      "measure, instead. Learner i of the c-th condition has seed seed + c learners + i.\n"
      "trials: score that many trials drawn from the pairs (0: every pair once).\n"
      "threads: default the cores this process may use. Returns a Battery of DataFrames.");
}

}  // namespace syllex_python
