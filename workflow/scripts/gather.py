"""Joins the tables of the groups of runs into runs.tsv, written whole.

Usage: gather.py OUTPUT TABLE...   (rows sorted by source in order of appearance, learner,
model (the learner's first, then the references in order of appearance), memory, focus)
Every table must have the first one's columns.
"""
import sys

import scratch
from runs_table import sort_key


def main(output, tables):
    rows, sources, models, columns = [], [], ["learner"], None
    for path in tables:
        with open(path) as table:
            header = table.readline().rstrip("\n").split("\t")
            columns = columns or header
            if header != columns:
                sys.exit(f"{path}: unexpected columns")
            for line in table:
                if line.strip():
                    rows.append(dict(zip(columns, line.rstrip("\n").split("\t"))))
                    if rows[-1]["source"] not in sources:
                        sources.append(rows[-1]["source"])
                    if rows[-1]["model"] not in models:
                        models.append(rows[-1]["model"])
    rows.sort(key=sort_key(sources, models))
    scratch.write(output, scratch.tsv_text(rows, columns or []))


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
