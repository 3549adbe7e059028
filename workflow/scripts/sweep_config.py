"""The sweep's configuration (workflow/Snakefile): every key checked, every
default filled in, the grid cells each job runs.

Names the library owns (segmentation modes, corpus formats, the TP measures
and thresholds, the baseline kinds) come from it (names.py), asked only
when the configuration gives them.
"""
import re

import names
from checks import ConfigError, check_commands, check_name, figures, grid_axis, limit, mapping, \
    whole

# The keys a configuration may have, at each level; anything else is refused,
# since a misspelt key would otherwise fall back to its default unseen.
KEYS = ("bin", "results", "segmentation", "grid", "curves_cell", "cells_per_job", "corpora",
        "languages", "references", "figures", "max_runs")
GRID_KEYS = ("memory", "focus")
CORPUS_KEYS = ("path", "format", "gold", "targets")
LANGUAGE_KEYS = ("args", "learners", "seed", "targets")
# The most runs (cells times learners) a sweep makes unless max_runs says more.
MAX_RUNS = 100000


def one_of(value, what, where, bin_folder):
    allowed = names.choices(what, bin_folder)
    if value not in allowed:
        raise ConfigError(f"{where} must be {', '.join(allowed[:-1])} or {allowed[-1]}, "
                          f"not {value!r}")
    return value


def normalize(config):
    """The configuration with every default filled in; raises ConfigError."""
    mapping(config, KEYS, "")
    out = {
        "bin": str(config.get("bin") or ""),
        "results": str(config.get("results") or "results"),
        "segmentation": "online",
        "cells_per_job": whole(config.get("cells_per_job", 1), "cells_per_job", 1),
        "corpora": {},
        "languages": {},
        "figures": figures(config),
    }
    if "segmentation" in config:
        out["segmentation"] = one_of(config["segmentation"], "segmentation", "segmentation",
                                     out["bin"])
    grid = mapping(config.get("grid") or {}, GRID_KEYS, "grid")
    memory = grid_axis(grid.get("memory", [150]), "grid: memory", 0, whole_numbers=True)
    focus = grid_axis(grid.get("focus", [25]), "grid: focus", 0, whole_numbers=True)
    out["cells"] = [(m, f) for m in memory for f in focus]
    cell = mapping(config.get("curves_cell") or {}, GRID_KEYS, "curves_cell")
    out["curves_cell"] = (whole(cell.get("memory", memory[0]), "curves_cell: memory", 0),
                          whole(cell.get("focus", focus[0]), "curves_cell: focus", 0))
    if out["curves_cell"] not in out["cells"]:
        raise ConfigError("curves_cell is not a cell of the grid")
    for name, corpus in mapping(config.get("corpora") or {}, None, "corpora").items():
        check_name(name, set(out["corpora"]) | set(out["languages"]))
        mapping(corpus, CORPUS_KEYS, f"corpus {name}")
        fmt = corpus.get("format", "corpus")
        if "format" in corpus:
            one_of(fmt, "format", f"corpus {name}: format", out["bin"])
        if "path" not in corpus:
            raise ConfigError(f"corpus {name}: no path")
        out["corpora"][name] = {
            "path": corpus["path"], "format": fmt, "gold": corpus.get("gold"),
            "targets": words(corpus.get("targets"), f"corpus {name}: targets") or [],
        }
    for name, language in mapping(config.get("languages") or {}, None, "languages").items():
        check_name(name, set(out["corpora"]) | set(out["languages"]))
        mapping(language, LANGUAGE_KEYS, f"language {name}")
        learners = whole(language.get("learners", 1), f"language {name}: learners", 1)
        first = whole(language.get("seed", 1), f"language {name}: seed", 0)
        out["languages"][name] = {
            "args": str(language.get("args", "")),
            "seeds": list(range(first, first + learners)),
            # None: the language's words
            "targets": words(language.get("targets"), f"language {name}: targets"),
        }
    if not out["corpora"] and not out["languages"]:
        raise ConfigError("the configuration names no corpus and no language")
    runs = len(out["cells"]) * (len(out["corpora"]) + sum(len(language["seeds"]) for language in
                                                          out["languages"].values()))
    limit(config, "max_runs", runs, "runs of the learner", MAX_RUNS)
    references = config.get("references") or []
    if not isinstance(references, list):
        raise ConfigError(f"references: expected a list such as [syllable, {{tp: [ftp, "
                          f"relative]}}], not {references!r}")
    out["references"] = [reference(entry, out["bin"]) for entry in references]
    models = [r["model"] for r in out["references"]]
    for model in models:
        if models.count(model) > 1:
            raise ConfigError(f"references: {model} is listed twice")
    return out


def words(values, where):
    """Target words as a list of str (one str is a list of one); None stays None."""
    if values is None:
        return None
    values = values if isinstance(values, list) else [values]
    if not all(isinstance(value, str) for value in values):
        raise ConfigError(f"{where}: expected words such as kI/ti, not {values!r}")
    return values


def reference(entry, bin_folder=""):
    """A reference segmenter of the config: a baseline kind (syllable,
    utterance, oracle; random or {random: P}) or tp (or {tp: [MEASURE,
    THRESHOLD]}). Returns its model name in runs.tsv, the command and its
    arguments, whether it draws with a seed and whether it needs a gold."""
    if isinstance(entry, dict) and len(entry) == 1:
        (kind, value), = entry.items()
    elif isinstance(entry, str):
        kind, value = entry, None
    else:
        raise ConfigError(f"references: {entry!r} is not a name or a one-key mapping")
    kinds = names.choices("baseline", bin_folder)
    if kind == "random":
        try:
            p = 0.5 if value is None else float(value)
        except (TypeError, ValueError):
            p = -1.0
        if not 0.0 <= p <= 1.0:
            raise ConfigError(f"references: random takes a probability from 0 to 1, not {value!r}")
        return {"model": f"random:{p:g}", "command": "syllex-baseline",
                "args": ["--kind", "random", "--probability", repr(p)], "seeded": True,
                "gold": False}
    if kind in kinds and value is None:
        return {"model": kind, "command": "syllex-baseline", "args": ["--kind", kind],
                "seeded": kind == "oracle", "gold": kind == "oracle"}
    if kind == "tp":
        measures = names.choices("measure", bin_folder)
        thresholds = names.choices("threshold", bin_folder)
        given = [] if value is None else [value] if isinstance(value, str) else list(value)
        measure = given[0] if given else measures[0]
        threshold = given[1] if len(given) > 1 else thresholds[0]
        if len(given) > 2 or measure not in measures or threshold not in thresholds:
            raise ConfigError(f"references: tp takes [MEASURE, THRESHOLD], MEASURE one of "
                              f"{', '.join(measures)} and THRESHOLD one of "
                              f"{', '.join(thresholds)}, not {value!r}")
        return {"model": f"tp:{measure}:{threshold}", "command": "syllex-tp",
                "args": ["--measure", measure, "--threshold", threshold], "seeded": False,
                "gold": False}
    raise ConfigError(f"references: unknown segmenter {entry!r} ({', '.join(kinds)}, tp)")


def needed_commands(config):
    """The syllex commands the rules of this configuration run."""
    commands = ["syllex-segment"]
    if config["languages"] or any(c["gold"] or c["format"] != "corpus"
                                  for c in config["corpora"].values()):
        commands.append("syllex-eval")
    if config["languages"]:
        commands.append("syllex-lang")
    if any(c["format"] != "corpus" for c in config["corpora"].values()):
        commands.append("syllex-prep")
    for entry in config.get("references", []):
        if entry["command"] not in commands:
            commands.append(entry["command"])
    return commands


def check_sweep_commands(config, commands=None):
    check_commands(config, commands or needed_commands(config))


def learners(config, source):
    """The learner folders of a source: s1, s2, ... for a language."""
    if source in config["languages"]:
        return [f"s{seed}" for seed in config["languages"][source]["seeds"]]
    return ["corpus"]


def batches(config):
    """Names of the groups of grid cells that one job runs: part1of4, ...

    Cells are dealt out in turn (part j takes cells j, j + n, ...), so that
    each group mixes small and large capacities and the jobs last alike.
    """
    size, total = config["cells_per_job"], len(config["cells"])
    count = -(-total // size)
    return [f"part{j}of{count}" for j in range(1, count + 1)]


def batch_cells(config, batch):
    part, count = map(int, re.match(r"part(\d+)of(\d+)$", batch).groups())
    return config["cells"][part - 1::count]


def batch_of(config, cell):
    """The group that runs a cell (memory, focus): cell i goes to part
    i mod n + 1, as batch_cells deals them."""
    names = batches(config)
    return names[config["cells"].index(tuple(cell)) % len(names)]


def cell_name(memory, focus):
    return f"m{memory}_f{focus}"
