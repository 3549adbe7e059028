"""What the fit's rules share: its configuration, the grid of model settings
each job runs, and the rows of grid.tsv.

A setting is a memory mean, a focus mean and the population's standard
deviations of both (0 and 0: every learner at the same capacities). Its
agreement with people comes from syllex-experiment: Pearson r and RMSE per
percent-correct experiment, and their means (an undefined r counted as 0).
The best setting has the highest mean r; the lower mean RMSE breaks a tie.
Only the standard library here, so that a job starts quickly.
"""
import itertools
import re

import syllex_workflow as w

# The keys a configuration may have, at each level; anything else is refused.
KEYS = ("bin", "results", "definitions", "learners", "seed", "bootstrap", "grid",
        "settings_per_job", "threads", "compare")
GRID_KEYS = ("memory", "focus", "memory_sd", "focus_sd")
COMPARE_KEYS = ("definitions", "default", "tp", "learners")
SETTING_COLUMNS = ["memory", "focus", "memory_sd", "focus_sd"]


ConfigError = w.ConfigError


def number(value):
    """A grid value as the tables and folder names write it: 150, 12.5."""
    return f"{float(value):g}"


def numbers(values, key, least):
    if not isinstance(values, list) or not values:
        raise ConfigError(f"grid: {key} needs a list of at least one number")
    out = []
    for value in values:
        try:
            x = float(value)
        except (TypeError, ValueError):
            raise ConfigError(f"grid: {key}: {value!r} is not a number") from None
        if x < least:
            raise ConfigError(f"grid: {key}: {value} is below {least}")
        out.append(x)
    return out


def normalize(config):
    """The fit's configuration with every default filled in; raises ConfigError."""
    w.mapping(config, KEYS, "")
    definitions = config.get("definitions")
    if not definitions:
        raise ConfigError("definitions: name at least one experiment definition")
    grid = w.mapping(config.get("grid") or {}, GRID_KEYS, "grid")
    out = {
        "bin": str(config.get("bin") or ""),
        "results": str(config.get("results") or "results/fit"),
        "definitions": [str(d) for d in definitions],
        "learners": w.whole(config.get("learners", 100), "learners", 1),
        "seed": w.whole(config.get("seed", 1), "seed", 0),
        "bootstrap": w.whole(config.get("bootstrap", 1000), "bootstrap", 1),
        "settings_per_job": w.whole(config.get("settings_per_job", 1), "settings_per_job", 1),
        "threads": w.whole(config.get("threads", 1), "threads", 1),
    }
    axes = [numbers(grid.get("memory", [150]), "memory", 1),
            numbers(grid.get("focus", [25]), "focus", 1),
            numbers(grid.get("memory_sd", [0]), "memory_sd", 0),
            numbers(grid.get("focus_sd", [0]), "focus_sd", 0)]
    out["settings"] = [tuple(s) for s in itertools.product(*axes)]
    if len(set(out["settings"])) != len(out["settings"]):
        raise ConfigError("grid: a value is listed twice")
    compare = w.mapping(config.get("compare") or {}, COMPARE_KEYS, "compare")
    default = compare.get("default") or {"memory": 150, "focus": 25}
    out["compare"] = {
        "definitions": [str(d) for d in compare.get("definitions") or out["definitions"]],
        "default": (float(default.get("memory", 150)), float(default.get("focus", 25))),
        "tp": [str(m) for m in compare.get("tp", ["ftp", "btp", "mi"])],
        "learners": w.whole(compare.get("learners", out["learners"]), "compare: learners", 1),
    }
    for measure in out["compare"]["tp"]:
        if measure not in ("ftp", "btp", "mi"):
            raise ConfigError(f"compare: tp: {measure!r} is not ftp, btp or mi")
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


def tool(config, name):
    return w.tool(config, name)


def check_commands(config):
    """Raises ConfigError when syllex-experiment is missing, before any job
    fails for it."""
    w.check_commands(config, ["syllex-experiment"])


def setting_options(setting):
    memory, focus, memory_sd, focus_sd = map(number, setting)
    return ["--memory", memory, "--focus", focus, "--memory-sd", memory_sd,
            "--focus-sd", focus_sd]


def read_tsv(path):
    return w.read_items(path)


def rank(rows):
    """Rows of grid.tsv, best first: the highest mean r, then the lowest mean RMSE."""
    return sorted(rows, key=lambda row: (-float(row["mean_r"]), float(row["mean_rmse"])))
