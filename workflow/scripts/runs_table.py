"""runs.tsv: a row per run of the learner or a reference segmenter, its
columns, and the rows the score and reference jobs make.

The twelve score columns are the library's own names (names.scores).
"""
import json
import math

import names
from scratch import read_tsv

ITEM_CLASSES = [("word", "words_bits"), ("part-word", "part_words_bits"),
                ("non-word", "non_words_bits")]
LEADING = ["source", "kind", "learner", "model", "memory", "focus", "segmentation",
           "lexicon_size", "composites_alive", "composites_created"]


def columns(bin_folder=""):
    return LEADING + names.scores(bin_folder) + [c for _, c in ITEM_CLASSES] + ["seconds"]




def words_of_items(path):
    return [row["item"] for row in read_tsv(path) if row.get("class") == "word"]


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


def learner_number(learner):
    """The seed of a language's learner folder (s7), NA for a corpus."""
    return learner[1:] if learner.startswith("s") else "NA"


def learner_seed(learner):
    """The seed a random reference draws with for a learner: its own, 1 for a corpus."""
    return int(learner[1:]) if learner.startswith("s") else 1


def run_row(source, kind, learner, summary, scores, measures, bin_folder=""):
    """One row of runs.tsv as a dict of columns; scores and measures may be None."""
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
    for name in names.scores(bin_folder):
        row[name] = scores.get(name) if scores else None
    row.update(mean_bits(measures) if measures is not None else
               {column: None for _, column in ITEM_CLASSES})
    return row


def reference_row(source, kind, learner, model, summary, scores, bin_folder=""):
    """A reference segmenter's row of runs.tsv: the learner's columns NA."""
    row = {column: None for column in columns(bin_folder)}
    row.update({"source": source, "kind": kind, "learner": learner_number(learner),
                "model": model, "seconds": float(summary["seconds"])})
    for name in names.scores(bin_folder):
        row[name] = scores.get(name) if scores else None
    return row


def table(rows, bin_folder=""):
    header = columns(bin_folder)
    lines = ["\t".join(header)]
    lines += ["\t".join(format_value(row[column]) for column in header) for row in rows]
    return "\n".join(lines) + "\n"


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


def read_json(path):
    with open(path) as text:
        return json.load(text)
