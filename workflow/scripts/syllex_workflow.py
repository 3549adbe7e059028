"""What the workflow's rules share: the configuration, the grid cells each job
runs, tables written whole or not at all, and the rows of runs.tsv.

Only the standard library here, so that a segment job starts quickly; the
plots import pandas and matplotlib themselves.
"""
import difflib
import json
import math
import os
import re
import shutil
import subprocess
import tempfile

SCORES = [
    f"{kind}_{measure}"
    for kind in ("token", "type", "boundary_all", "boundary_noedge")
    for measure in ("precision", "recall", "fscore")
]
ITEM_CLASSES = [("word", "words_bits"), ("part-word", "part_words_bits"),
                ("non-word", "non_words_bits")]
COLUMNS = (["source", "kind", "learner", "model", "memory", "focus", "segmentation",
            "lexicon_size", "composites_alive", "composites_created"] + SCORES
           + [column for _, column in ITEM_CLASSES] + ["seconds"])
NAME = re.compile(r"^[A-Za-z0-9_.-]+$")
# The keys a configuration may have, at each level; anything else is refused,
# since a misspelt key would otherwise fall back to its default unseen.
KEYS = ("bin", "results", "segmentation", "grid", "curves_cell", "cells_per_job", "corpora",
        "languages", "references")
GRID_KEYS = ("memory", "focus")
CORPUS_KEYS = ("path", "format", "gold", "targets")
LANGUAGE_KEYS = ("args", "learners", "seed", "targets")
MEASURES = ("ftp", "btp", "mi")
THRESHOLDS = ("relative", "absolute")


class ConfigError(ValueError):
    pass


def normalize(config):
    """The configuration with every default filled in; raises ConfigError."""
    mapping(config, KEYS, "")
    out = {
        "bin": str(config.get("bin") or ""),
        "results": str(config.get("results") or "results"),
        "segmentation": config.get("segmentation", "online"),
        "cells_per_job": whole(config.get("cells_per_job", 1), "cells_per_job", 1),
        "corpora": {},
        "languages": {},
    }
    if out["segmentation"] not in ("online", "final"):
        raise ConfigError("segmentation must be online or final")
    grid = mapping(config.get("grid") or {}, GRID_KEYS, "grid")
    memory = capacities(grid.get("memory", [150]), "grid: memory")
    focus = capacities(grid.get("focus", [25]), "grid: focus")
    out["cells"] = [(m, f) for m in memory for f in focus]
    cell = mapping(config.get("curves_cell") or {}, GRID_KEYS, "curves_cell")
    out["curves_cell"] = (whole(cell.get("memory", memory[0]), "curves_cell: memory", 0),
                          whole(cell.get("focus", focus[0]), "curves_cell: focus", 0))
    if out["curves_cell"] not in out["cells"]:
        raise ConfigError("curves_cell is not a cell of the grid")
    for name, corpus in mapping(config.get("corpora") or {}, None, "corpora").items():
        check_name(name, out)
        mapping(corpus, CORPUS_KEYS, f"corpus {name}")
        fmt = corpus.get("format", "corpus")
        if fmt not in ("corpus", "gold", "tagged"):
            raise ConfigError(f"corpus {name}: format must be corpus, gold or tagged")
        if "path" not in corpus:
            raise ConfigError(f"corpus {name}: no path")
        out["corpora"][name] = {
            "path": corpus["path"], "format": fmt, "gold": corpus.get("gold"),
            "targets": words(corpus.get("targets"), f"corpus {name}: targets") or [],
        }
    for name, language in mapping(config.get("languages") or {}, None, "languages").items():
        check_name(name, out)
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
    references = config.get("references") or []
    if not isinstance(references, list):
        raise ConfigError(f"references: expected a list such as [syllable, {{tp: [ftp, "
                          f"relative]}}], not {references!r}")
    out["references"] = [reference(entry) for entry in references]
    names = [r["model"] for r in out["references"]]
    for name in names:
        if names.count(name) > 1:
            raise ConfigError(f"references: {name} is listed twice")
    return out


def mapping(value, keys, where):
    """value itself, refused unless a mapping whose keys are all among keys
    (any key when keys is None)."""
    where = f"{where}: " if where else ""
    if not isinstance(value, dict):
        expected = f" of {', '.join(keys)}" if keys else ""
        raise ConfigError(f"{where}expected a mapping{expected}, not {value!r}")
    unknown = [str(key) for key in value if keys is not None and key not in keys]
    if unknown:
        raise ConfigError(f"{where}unknown key {', '.join(guess(key, keys) for key in unknown)}; "
                          f"the valid keys are {', '.join(keys)}")
    return value


def guess(key, keys):
    close = difflib.get_close_matches(key, keys, 1)
    return f"{key!r} (did you mean {close[0]!r}?)" if close else repr(key)


def whole(value, where, minimum):
    """value as an int of at least minimum; a bool, a fraction or text is refused."""
    if isinstance(value, str) and re.fullmatch(r"\s*[-+]?\d+\s*", value):
        value = int(value)
    if isinstance(value, bool) or not isinstance(value, int) or value < minimum:
        raise ConfigError(f"{where} must be a whole number of at least {minimum}, not {value!r}")
    return value


def capacities(values, where):
    """A grid axis: capacities in bits, each 0 or more, as the commands take them; one number is
    a list of one."""
    values = values if isinstance(values, list) else [values]
    if not values:
        raise ConfigError(f"{where}: no value")
    return [whole(value, where, 0) for value in values]


def words(values, where):
    """Target words as a list of str (one str is a list of one); None stays None."""
    if values is None:
        return None
    values = values if isinstance(values, list) else [values]
    if not all(isinstance(value, str) for value in values):
        raise ConfigError(f"{where}: expected words such as kI/ti, not {values!r}")
    return values


def needed_commands(config):
    """The syllex commands the rules of this configuration run."""
    names = ["syllex-segment"]
    if config["languages"] or any(c["gold"] or c["format"] != "corpus"
                                  for c in config["corpora"].values()):
        names.append("syllex-eval")
    if config["languages"]:
        names.append("syllex-lang")
    if any(c["format"] != "corpus" for c in config["corpora"].values()):
        names.append("syllex-prep")
    for reference in config.get("references", []):
        if reference["command"] not in names:
            names.append(reference["command"])
    return names


def check_commands(config, names=None):
    """Raises ConfigError naming the first of names (default: needed_commands)
    that is missing or cannot be run, before any job fails for it."""
    folder = config["bin"]
    if folder and not os.path.isdir(folder):
        raise ConfigError(f"bin: no folder {folder!r} (relative to {os.getcwd()}); "
                          "it should hold the syllex commands, e.g. build after make")
    for name in names or needed_commands(config):
        if not folder:
            if shutil.which(name) is None:
                raise ConfigError(f"{name} is not on PATH; set bin: to the folder of the syllex "
                                  "commands (e.g. --config bin=build)")
            continue
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or not os.access(path, os.X_OK):
            raise ConfigError(f"bin: {path} is missing or not executable "
                              "(build the commands: make, or cmake --build BUILD)")


def reference(entry):
    """A reference segmenter of the config: syllable, utterance, oracle, random
    (or {random: P}), tp (or {tp: [MEASURE, THRESHOLD]}). Returns its model name
    in runs.tsv, the command and its arguments, whether it draws with a seed
    and whether it needs a gold."""
    if isinstance(entry, dict) and len(entry) == 1:
        (kind, value), = entry.items()
    elif isinstance(entry, str):
        kind, value = entry, None
    else:
        raise ConfigError(f"references: {entry!r} is not a name or a one-key mapping")
    if kind in ("syllable", "utterance", "oracle") and value is None:
        return {"model": kind, "command": "syllex-baseline", "args": ["--kind", kind],
                "seeded": kind == "oracle", "gold": kind == "oracle"}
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
    if kind == "tp":
        given = [] if value is None else [value] if isinstance(value, str) else list(value)
        measure = given[0] if given else "ftp"
        threshold = given[1] if len(given) > 1 else "relative"
        if len(given) > 2 or measure not in MEASURES or threshold not in THRESHOLDS:
            raise ConfigError(f"references: tp takes [MEASURE, THRESHOLD], MEASURE one of "
                              f"{', '.join(MEASURES)} and THRESHOLD one of "
                              f"{', '.join(THRESHOLDS)}, not {value!r}")
        return {"model": f"tp:{measure}:{threshold}", "command": "syllex-tp",
                "args": ["--measure", measure, "--threshold", threshold], "seeded": False,
                "gold": False}
    raise ConfigError(f"references: unknown segmenter {entry!r} (syllable, utterance, random, "
                      f"oracle, tp)")


def check_name(name, out):
    if not NAME.match(str(name)):
        raise ConfigError(f"name {name!r}: use letters, digits, '_', '-' and '.' only")
    if name in out["corpora"] or name in out["languages"]:
        raise ConfigError(f"name {name!r} is used twice")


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


def sort_key(sources, models):
    """Rows in the order of the sources, then learner, model (in the order
    given), memory and focus."""
    def number(value):
        return int(value) if value != "NA" else -1

    def key(fields):
        return (sources.index(fields["source"]), number(fields["learner"]),
                models.index(fields["model"]), number(fields["memory"]),
                number(fields["focus"]))
    return key


def cell_name(memory, focus):
    return f"m{memory}_f{focus}"


def tool(config, name):
    return os.path.join(config["bin"], name) if config["bin"] else name


def _umask():
    # The umask is read by setting it: put it back at once.
    mask = os.umask(0o077)
    os.umask(mask)
    return mask


# What open() and mkdir() would give: tables, plots and run folders are then
# as readable as the user's other files (mkstemp and mkdtemp make them
# private, which shuts a group out of a shared results folder).
FILE_MODE = 0o666 & ~_umask()
FOLDER_MODE = 0o777 & ~_umask()
TEMPORARY = ".tmp-"


def temporary_file(path):
    """(handle, name) of a new file beside path, .tmp-NAME.XXXXXXXX, mode FILE_MODE."""
    folder = os.path.dirname(path) or "."
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder,
                                         prefix=f"{TEMPORARY}{os.path.basename(path)}.")
    os.fchmod(handle, FILE_MODE)
    return handle, temporary


def temporary_folder(path):
    """A new folder beside path, .tmp-NAME.XXXXXXXX, mode FOLDER_MODE."""
    parent = os.path.dirname(os.path.abspath(path))
    os.makedirs(parent, exist_ok=True)
    temporary = tempfile.mkdtemp(dir=parent, prefix=f"{TEMPORARY}{os.path.basename(path)}.")
    os.chmod(temporary, FOLDER_MODE)
    return temporary


def write_atomic(path, text):
    """Writes text to a temporary file beside path, then renames it over path."""
    handle, temporary = temporary_file(path)
    try:
        with os.fdopen(handle, "w") as out:
            out.write(text)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def replace_folder(temporary, path):
    """Puts a finished folder in place of path at once."""
    if os.path.isdir(path):
        shutil.rmtree(path)
    os.replace(temporary, path)


def remove_leftovers(folder):
    """Removes the temporary files and folders under folder, which only a job
    killed before it could clean up leaves; returns their paths. For the start
    of a run, when no job of this folder can be running."""
    removed = []
    for parent, folders, files in os.walk(folder):
        for name in [f for f in folders if f.startswith(TEMPORARY)]:
            shutil.rmtree(os.path.join(parent, name), ignore_errors=True)
            removed.append(os.path.join(parent, name))
            folders.remove(name)
        for name in [f for f in files if f.startswith(TEMPORARY)]:
            os.unlink(os.path.join(parent, name))
            removed.append(os.path.join(parent, name))
    return sorted(removed)


def run(command):
    """Runs a command; on failure raises with its standard error."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}:\n{done.stderr}")
    return done.stdout


def read_items(path):
    """Rows of a TSV with a header line, as dicts."""
    with open(path) as lines:
        header = lines.readline().rstrip("\n").split("\t")
        return [dict(zip(header, line.rstrip("\n").split("\t"))) for line in lines if line.strip()]


def words_of_items(path):
    return [row["item"] for row in read_items(path) if row.get("class") == "word"]


def mean_bits(measures):
    """Mean bits of each class's items; items with an unheard syllable (NA) are
    left out, a class with none is None."""
    means = {}
    for label, column in ITEM_CLASSES:
        values = [float(row["bits"]) for row in measures
                  if row["class"] == label and row["bits"] != "NA"]
        means[column] = sum(values) / len(values) if values else None
    return means


def format_value(value):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "NA"
    if isinstance(value, float):
        return f"{value:.10g}"
    return str(value)


def run_row(source, kind, learner, summary, scores, measures):
    """One row of runs.tsv as a dict of COLUMNS; scores and measures may be None."""
    parameters = summary["parameters"]
    row = {
        "source": source, "kind": kind, "learner": learner_number(learner), "model": "learner",
        "memory": parameters["memory"], "focus": parameters["focus"],
        "segmentation": parameters["segmentation"],
        "lexicon_size": summary["lexicon_size"],
        "composites_alive": summary["composites_alive"],
        "composites_created": summary["composites_created"],
        "seconds": float(summary["seconds"]),
    }
    for name in SCORES:
        row[name] = scores.get(name) if scores else None
    row.update(mean_bits(measures) if measures is not None else
               {column: None for _, column in ITEM_CLASSES})
    return row


def learner_number(learner):
    """The seed of a language's learner folder (s7), NA for a corpus."""
    return learner[1:] if learner.startswith("s") else "NA"


def learner_seed(learner):
    """The seed a random reference draws with for a learner: its own, 1 for a corpus."""
    return int(learner[1:]) if learner.startswith("s") else 1


def reference_row(source, kind, learner, model, summary, scores):
    """A reference segmenter's row of runs.tsv: the learner's columns NA."""
    row = {column: None for column in COLUMNS}
    row.update({"source": source, "kind": kind, "learner": learner_number(learner),
                "model": model, "seconds": float(summary["seconds"])})
    for name in SCORES:
        row[name] = scores.get(name) if scores else None
    return row


def table(rows):
    lines = ["\t".join(COLUMNS)]
    lines += ["\t".join(format_value(row[column]) for column in COLUMNS) for row in rows]
    return "\n".join(lines) + "\n"


def read_json(path):
    with open(path) as text:
        return json.load(text)
