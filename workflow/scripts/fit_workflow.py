"""What the fit's rules share: its configuration, the grid of model settings
each job runs, and the rows of grid.tsv.

A setting is a memory mean, a focus mean and the population's standard
deviations of both (0 and 0: every learner at the same capacities). Its
agreement with people comes from syllex-experiment: Pearson r and RMSE per
percent-correct experiment, and their means (an undefined r counted as 0).
The best setting has the highest mean r; the lower mean RMSE breaks a tie.
Only the standard library here (the TP measures' names come from the
library, names.py, when the configuration gives some), so that a job starts
quickly.
"""
import itertools
import re

import names
from checks import ConfigError, check_commands, figures, grid_axis, grid_value, limit, \
    mapping, tool, value_name, whole  # noqa: F401 (tool: for the rules)

# The keys a configuration may have, at each level; anything else is refused.
KEYS = ("bin", "results", "definitions", "learners", "seed", "bootstrap", "grid",
        "settings_per_job", "threads", "compare", "figures", "max_settings")
GRID_KEYS = ("memory", "focus", "memory_sd", "focus_sd")
COMPARE_KEYS = ("definitions", "default", "tp", "learners")
DEFAULT_KEYS = ("memory", "focus")
SETTING_COLUMNS = ["memory", "focus", "memory_sd", "focus_sd"]
# The most settings a grid has unless max_settings says more.
MAX_SETTINGS = 10000


def number(value):
    """A grid value as the tables and folder names write it: 150, 12.5."""
    return value_name(float(value))


def normalize(config):
    """The fit's configuration with every default filled in; raises ConfigError."""
    mapping(config, KEYS, "")
    definitions = config.get("definitions")
    if not definitions:
        raise ConfigError("definitions: name at least one experiment definition")
    grid = mapping(config.get("grid") or {}, GRID_KEYS, "grid")
    out = {
        "bin": str(config.get("bin") or ""),
        "results": str(config.get("results") or "results/fit"),
        "definitions": [str(d) for d in definitions],
        "learners": whole(config.get("learners", 100), "learners", 1),
        "seed": whole(config.get("seed", 1), "seed", 0),
        "bootstrap": whole(config.get("bootstrap", 1000), "bootstrap", 1),
        "settings_per_job": whole(config.get("settings_per_job", 1), "settings_per_job", 1),
        "threads": whole(config.get("threads", 1), "threads", 1),
        "figures": figures(config),
    }
    axes = [grid_axis(grid.get("memory", [150]), "grid: memory", 1),
            grid_axis(grid.get("focus", [25]), "grid: focus", 1),
            grid_axis(grid.get("memory_sd", [0]), "grid: memory_sd", 0),
            grid_axis(grid.get("focus_sd", [0]), "grid: focus_sd", 0)]
    count = 1
    for axis in axes:
        count *= len(axis)
    limit(config, "max_settings", count, "settings", MAX_SETTINGS)
    out["settings"] = [tuple(s) for s in itertools.product(*axes)]
    compare = mapping(config.get("compare") or {}, COMPARE_KEYS, "compare")
    default = mapping(compare.get("default") or {}, DEFAULT_KEYS, "compare: default")
    tp = compare.get("tp")
    if tp is None:
        tp = names.choices("measure", out["bin"])
    measures = names.choices("measure", out["bin"]) if tp else []
    tp = [str(m) for m in (tp if isinstance(tp, list) else [tp])]
    for measure in tp:
        if measure not in measures:
            raise ConfigError(f"compare: tp: {measure!r} is not {', '.join(measures[:-1])} or "
                              f"{measures[-1]}")
    out["compare"] = {
        "definitions": [str(d) for d in compare.get("definitions") or out["definitions"]],
        "default": (grid_value(default.get("memory", 150), "compare: default: memory", 1),
                    grid_value(default.get("focus", 25), "compare: default: focus", 1)),
        "tp": tp,
        "learners": whole(compare.get("learners", out["learners"]), "compare: learners", 1),
    }
    return out


def setting_name(setting):
    memory, focus, memory_sd, focus_sd = map(number, setting)
    return f"m{memory}_f{focus}_ms{memory_sd}_fs{focus_sd}"


def parse_setting(name):
    match = re.match(r"^m([\d.]+)_f([\d.]+)_ms([\d.]+)_fs([\d.]+)$", name)
    if not match:
        raise ValueError(f"not a setting: {name}")
    return tuple(float(x) for x in match.groups())


def batches(config):
    """part1ofN ...: settings are dealt out in turn, so each job mixes them."""
    size, total = config["settings_per_job"], len(config["settings"])
    count = -(-total // size)
    return [f"part{j}of{count}" for j in range(1, count + 1)]


def batch_settings(config, batch):
    part, count = map(int, re.match(r"part(\d+)of(\d+)$", batch).groups())
    return config["settings"][part - 1::count]


def check_fit_commands(config):
    """Raises ConfigError when syllex-experiment is missing, before any job
    fails for it."""
    check_commands(config, ["syllex-experiment"])


def setting_options(setting):
    memory, focus, memory_sd, focus_sd = map(number, setting)
    return ["--memory", memory, "--focus", focus, "--memory-sd", memory_sd,
            "--focus-sd", focus_sd]


def read_tsv(path):
    with open(path) as lines:
        header = lines.readline().rstrip("\n").split("\t")
        return [dict(zip(header, line.rstrip("\n").split("\t"))) for line in lines if line.strip()]


def rank(rows):
    """Rows of grid.tsv, best first: the highest mean r, then the lowest mean RMSE."""
    return sorted(rows, key=lambda row: (-float(row["mean_r"]), float(row["mean_rmse"])))
