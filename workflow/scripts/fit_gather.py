"""Gathers the groups' rows into grid.tsv (sorted by memory, focus, memory_sd
and focus_sd), picks the best
settings into best.tsv and writes the models of the comparison, each file
whole or not at all.

Usage: fit_gather.py GRID_TSV BEST_TSV MODELS_YAML DEFAULT_MEMORY DEFAULT_FOCUS
                     TP_MEASURES PART_TSV...
TP_MEASURES is a comma-separated list (ftp,btp,mi), or "-" for none.

best.tsv has a row for the best setting overall, the best with every learner
alike (both standard deviations 0) and the best population (either above 0),
when the grid has them: the highest mean r, then the lowest mean RMSE.
"""
import sys

import fit_workflow as f
import scratch


def table(rows, columns):
    lines = ["\t".join(columns)] + ["\t".join(row[c] for c in columns) for row in rows]
    return "\n".join(lines) + "\n"


def is_population(row):
    return float(row["memory_sd"]) > 0 or float(row["focus_sd"]) > 0


def label(kind, row):
    memory, focus = row["memory"], row["focus"]
    if kind == "population":
        return (f"best population m={memory} sd={row['memory_sd']} f={focus} "
                f"sd={row['focus_sd']}")
    return f"best fixed m={memory} f={focus}"


def models_yaml(best, default_memory, default_focus, measures):
    lines = ["models:",
             f"  - {{label: \"default m={f.number(default_memory)} f={f.number(default_focus)}\","
             f" memory: {default_memory}, focus: {default_focus}}}"]
    for kind, row in best:
        if kind == "overall":
            continue
        lines.append(f"  - {{label: \"{label(kind, row)}\", memory: {row['memory']},"
                     f" focus: {row['focus']}, memory_sd: {row['memory_sd']},"
                     f" focus_sd: {row['focus_sd']}}}")
    for measure in measures:
        lines.append(f"  - {{model: tp, measure: {measure}}}")
    return "\n".join(lines) + "\n"


def main(grid_path, best_path, models_path, default_memory, default_focus, measures, *parts):
    rows = [row for part in parts for row in f.read_tsv(part)]
    columns = list(rows[0])
    rows.sort(key=lambda r: tuple(float(r[c]) for c in f.SETTING_COLUMNS))
    best = []
    for kind, chosen in (("overall", rows),
                         ("fixed", [r for r in rows if not is_population(r)]),
                         ("population", [r for r in rows if is_population(r)])):
        if chosen:
            best.append((kind, f.rank(chosen)[0]))
    best_rows = [dict(kind=kind, **row) for kind, row in best]
    tp = [] if measures == "-" else measures.split(",")
    scratch.write(grid_path, table(rows, columns))
    scratch.write(best_path, table(best_rows, ["kind"] + columns))
    scratch.write(models_path,
                  models_yaml(best, float(default_memory), float(default_focus), tp))


if __name__ == "__main__":
    if len(sys.argv) < 8:
        sys.exit(__doc__)
    main(*sys.argv[1:])
