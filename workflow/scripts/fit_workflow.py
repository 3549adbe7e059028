"""What the fit's rules share: its configuration, the grid of model settings
each job runs, the seed sets, and the rows of grid.tsv.

A setting is a memory mean, a focus mean and the population's standard
deviations of both (0 and 0: every learner at the same capacities). Each is
run through the battery (syllex-experiment) on every seed set: set k (from 1)
starts at seed + (k - 1) C N, C the conditions of the definitions and N the
learners a condition, so no two sets share a learner's seed. Its
log-likelihood, AIC, BIC and held-out log-likelihood are the battery's
likelihood fit (tau and epsilon fitted per setting and seed set); the
searched capacities count in AIC and BIC (searched_parameters). A setting is
judged by its mean log-likelihood over the seed sets; a tie goes to the
higher mean held-out log-likelihood, then to the setting first in the grid's
order (smaller memory, focus and spreads first). The comparison runs on the
next seed set, S + K C N, which chose nothing.
Only the standard library here (the TP measures' names come from the
library, names.py, when the configuration lists some), so that a job starts
quickly.
"""
import itertools
import json
import math
import re

import names
from checks import ConfigError, check_commands, figures, grid_axis, grid_value, limit, \
    mapping, tool, value_name, whole  # noqa: F401 (tool: for the rules)
from scratch import read_tsv

# The keys a configuration may have, at each level; anything else is refused.
KEYS = ("bin", "results", "definitions", "learners", "seed", "seed_sets", "bootstrap", "grid",
        "settings_per_job", "threads", "compare", "figures", "max_settings")
GRID_KEYS = ("memory", "focus", "memory_sd", "focus_sd")
COMPARE_KEYS = ("definitions", "default", "peers", "tp", "learners")
DEFAULT_KEYS = ("memory", "focus")
SETTING_COLUMNS = ["memory", "focus", "memory_sd", "focus_sd"]
# The most settings a grid has unless max_settings says more.
MAX_SETTINGS = 10000
# Seeds are 64-bit: a plan whose last seed would wrap round is refused.
SEED_LIMIT = 2 ** 64
# The peer models of the comparison unless the configuration lists its own:
# PARSER at its published parameters (Perruchet & Vinter, 1998), TP as Frank
# et al. (2010) scored it, and their resource-limited TP, whose lambda they
# chose among values from 1 to 256 (one parameter searched).
PEERS = [
    {"model": "parser"},
    {"model": "tp", "measure": "ftp", "score": "product", "smoothing": 0},
    {"model": "tp", "measure": "ftp", "score": "product", "smoothing": 32,
     "data_fraction": 0.04, "searched_parameters": 1},
]

# grid.tsv: the setting, then its summary over the seed sets (the same on
# each of its rows), then the seed set's own values; per percent-correct
# experiment E, E_r and E_rmse follow, then mean_r, mean_rmse and seconds.
SUMMARY_COLUMNS = ["mean_log_likelihood", "sd_log_likelihood", "mean_aic", "mean_bic",
                   "mean_held_out"]
RUN_COLUMNS = ["seed_set", "seed", "log_likelihood", "aic", "bic", "held_out", "tau", "epsilon",
               "tau_at_bound"]


def number(value):
    """A grid value as the tables and folder names write it: 150, 12.5."""
    return value_name(float(value))


def peer_models(peers):
    """The peer models as a list of flat mappings of scalars; what each key
    means is the library's to say (the plan rule runs them)."""
    if not isinstance(peers, list):
        raise ConfigError(f"compare: peers: expected a list of models, not {peers!r}")
    out = []
    for i, peer in enumerate(peers, 1):
        where = f"compare: peers: model {i}"
        if not isinstance(peer, dict) or not peer:
            raise ConfigError(f"{where}: expected a mapping of a model's keys (model: parser), "
                              f"not {peer!r}")
        for key, value in peer.items():
            if not isinstance(key, str) or not re.fullmatch(r"[a-z_]+", key):
                raise ConfigError(f"{where}: {key!r} is not a model key")
            if isinstance(value, (dict, list)) or value is None:
                raise ConfigError(f"{where}: {key}: expected a number or a name, not {value!r}")
        out.append(dict(peer))
    return out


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
        "seed_sets": whole(config.get("seed_sets", 2), "seed_sets", 2),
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
    # A capacity counts as searched when its axis holds more than one value:
    # the means for every setting, the spreads for a population.
    varied = [len(axis) > 1 for axis in axes]
    out["searched"] = {"fixed": sum(varied[:2]), "population": sum(varied)}
    compare = mapping(config.get("compare") or {}, COMPARE_KEYS, "compare")
    default = mapping(compare.get("default") or {}, DEFAULT_KEYS, "compare: default")
    tp = compare.get("tp") or []
    tp = [str(m) for m in (tp if isinstance(tp, list) else [tp])]
    if tp:
        measures = names.choices("measure", out["bin"])
        for measure in tp:
            if measure not in measures:
                raise ConfigError(f"compare: tp: {measure!r} is not "
                                  f"{', '.join(measures[:-1])} or {measures[-1]}")
    out["compare"] = {
        "definitions": [str(d) for d in compare.get("definitions") or out["definitions"]],
        "default": (grid_value(default.get("memory", 150), "compare: default: memory", 1),
                    grid_value(default.get("focus", 25), "compare: default: focus", 1)),
        "peers": peer_models(compare["peers"] if "peers" in compare else PEERS),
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


def is_population(setting):
    return float(setting[2]) > 0 or float(setting[3]) > 0


def searched(config, setting):
    """The capacities searched for a setting of its kind (AIC's and BIC's count)."""
    return config["searched"]["population" if is_population(setting) else "fixed"]


def parts(config):
    """part1ofN ...: settings are dealt out in turn, so each job mixes them."""
    size, total = config["settings_per_job"], len(config["settings"])
    count = -(-total // size)
    return [f"part{j}of{count}" for j in range(1, count + 1)]


def batches(config):
    """A job per group of settings and seed set: part1of10-set1 ..."""
    return [f"{part}-set{k}" for part in parts(config)
            for k in range(1, config["seed_sets"] + 1)]


def parse_batch(batch):
    part, count, seed_set = map(int, re.match(r"part(\d+)of(\d+)-set(\d+)$", batch).groups())
    return part, count, seed_set


def batch_settings(config, batch):
    part, count, _ = parse_batch(batch)
    return config["settings"][part - 1::count]


def check_fit_commands(config):
    """Raises ConfigError when syllex-experiment is missing, before any job
    fails for it."""
    check_commands(config, ["syllex-experiment"])


def setting_options(setting):
    memory, focus, memory_sd, focus_sd = map(number, setting)
    return ["--memory", memory, "--focus", focus, "--memory-sd", memory_sd,
            "--focus-sd", focus_sd]


def models_yaml(models):
    """A models file: each model a flow mapping, its values as JSON writes
    them (which YAML reads back as they were)."""
    lines = ["models:"]
    for model in models:
        keys = ", ".join(f"{key}: {json.dumps(value)}" for key, value in model.items())
        lines.append(f"  - {{{keys}}}")
    return "\n".join(lines) + "\n"


def setting_model(setting, label, searched_parameters):
    memory, focus, memory_sd, focus_sd = (float(x) for x in setting)
    model = {"label": label, "memory": memory, "focus": focus}
    if memory_sd or focus_sd:
        model.update(memory_sd=memory_sd, focus_sd=focus_sd)
    if searched_parameters:
        model["searched_parameters"] = searched_parameters
    return {k: (int(v) if isinstance(v, float) and v == int(v) else v) for k, v in model.items()}


def value(text):
    """A table's number; NA (and anything else not a number) is nan."""
    try:
        return float(text)
    except (TypeError, ValueError):
        return math.nan


def text(x):
    """A number as the battery writes it: the shortest text that reads back
    as the same double; NA for nan."""
    return "NA" if math.isnan(x) else repr(float(x))


def read_seeds(path):
    """seeds.tsv as {run: row}: set1 ... setK and compare."""
    return {row["run"]: row for row in read_tsv(path)}


def rank_key(row):
    """Best first: the highest mean log-likelihood, then the highest mean
    held-out log-likelihood (a value that is not finite is the worst), then
    the grid's order (the setting's own values, smaller first)."""
    def worst_last(x):
        return -x if math.isfinite(x) else math.inf
    return (worst_last(value(row["mean_log_likelihood"])),
            worst_last(value(row["mean_held_out"])),
            tuple(value(row[c]) for c in SETTING_COLUMNS))


def rank(rows):
    """Settings of grid.tsv, best first (one row each: the first seed set's)."""
    firsts = {}
    for row in rows:
        firsts.setdefault(tuple(row[c] for c in SETTING_COLUMNS), row)
    return sorted(firsts.values(), key=rank_key)
