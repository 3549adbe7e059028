"""Gathers the jobs' rows into grid.tsv, a row per setting and seed set
(sorted by memory, focus, memory_sd, focus_sd and seed set), each with its
setting's summary over the seed sets: the mean log-likelihood, its sample
standard deviation, the mean AIC, BIC and held-out log-likelihood. Picks the
best settings into best.tsv and writes the models of the comparison, each
file whole or not at all.

Usage: fit_gather.py GRID_TSV BEST_TSV MODELS_YAML CONFIG_JSON PART_TSV...
CONFIG_JSON: {"default": [MEMORY, FOCUS], "peers": [...], "tp": [...],
"searched": {"fixed": K, "population": K}}.

best.tsv has a row for the best setting overall, the best with every learner
alike (both standard deviations 0) and the best population (either above 0),
when the grid has them (fit_workflow.rank_key: the highest mean
log-likelihood, then the highest mean held-out log-likelihood, then the
grid's order), with the setting's summary and its mean r and RMSE over the
seed sets. models.yaml: the default capacities, the best fixed setting and
the best population (their searched capacities counted), the peer models and
the TP measures listed.
"""
import json
import math
import statistics
import sys

import fit_workflow as f
import scratch

BEST_EXTRA = ["mean_r", "mean_rmse"]


def summarise(rows):
    """Adds each setting's summary over its seed sets to its rows."""
    groups = {}
    for row in rows:
        groups.setdefault(tuple(row[c] for c in f.SETTING_COLUMNS), []).append(row)
    for group in groups.values():
        sets = sorted(int(r["seed_set"]) for r in group)
        if sets != list(range(1, len(sets) + 1)):
            raise SystemExit(f"fit_gather.py: setting {group[0]['memory']}/"
                             f"{group[0]['focus']}: seed sets {sets}, not 1 to {len(sets)}")
        likelihoods = [f.value(r["log_likelihood"]) for r in group]
        finite = all(math.isfinite(x) for x in likelihoods)
        summary = {
            "mean_log_likelihood": mean(likelihoods),
            "sd_log_likelihood": statistics.stdev(likelihoods) if finite and len(group) > 1
            else math.nan,
            "mean_aic": mean([f.value(r["aic"]) for r in group]),
            "mean_bic": mean([f.value(r["bic"]) for r in group]),
            "mean_held_out": mean([f.value(r["held_out"]) for r in group]),
        }
        extra = {c: mean([f.value(r[c]) for r in group]) for c in BEST_EXTRA}
        for row in group:
            row.update({k: f.text(v) for k, v in summary.items()})
            row["_best"] = {k: f.text(v) for k, v in extra.items()}
    return rows


def mean(values):
    """The mean, exact to rounding (fsum); -inf when a value is, nan when one is."""
    if any(math.isnan(x) for x in values):
        return math.nan
    infinite = {x for x in values if math.isinf(x)}
    if infinite:
        return infinite.pop() if len(infinite) == 1 else math.nan
    return math.fsum(values) / len(values)


def columns_of(row):
    first = [c for c in row if not c.startswith("_")]
    at = first.index("parameters") + 1
    rest = [c for c in first[at:] if c not in f.SUMMARY_COLUMNS]
    return first[:at] + f.SUMMARY_COLUMNS + rest


def best_rows(rows):
    chosen = []
    for kind, keep in (("overall", lambda s: True), ("fixed", lambda s: not f.is_population(s)),
                       ("population", f.is_population)):
        candidates = [r for r in rows if keep(tuple(r[c] for c in f.SETTING_COLUMNS))]
        if candidates:
            chosen.append((kind, f.rank(candidates)[0]))
    return chosen


def label(kind, row):
    memory, focus = row["memory"], row["focus"]
    if kind == "population":
        return (f"best population m={memory} sd={row['memory_sd']} f={focus} "
                f"sd={row['focus_sd']}")
    return f"best fixed m={memory} f={focus}"


def models(best, plan):
    memory, focus = plan["default"]
    out = [f.setting_model((memory, focus, 0, 0),
                           f"default m={f.number(memory)} f={f.number(focus)}", 0)]
    for kind, row in best:
        if kind != "overall":
            setting = tuple(row[c] for c in f.SETTING_COLUMNS)
            out.append(f.setting_model(setting, label(kind, row), plan["searched"][kind]))
    out += plan["peers"]
    out += [{"model": "tp", "measure": measure} for measure in plan["tp"]]
    return f.models_yaml(out)


def main(grid_path, best_path, models_path, plan, *parts):
    plan = json.loads(plan)
    rows = summarise([row for part in parts for row in scratch.read_tsv(part)])
    rows.sort(key=lambda r: tuple(float(r[c]) for c in f.SETTING_COLUMNS)
              + (int(r["seed_set"]),))
    columns = columns_of(rows[0])
    best = best_rows(rows)
    best_columns = ["kind"] + f.SETTING_COLUMNS + ["parameters"] + f.SUMMARY_COLUMNS + BEST_EXTRA
    best_table = [dict(kind=kind, **{c: row[c] for c in best_columns[1:-2]}, **row["_best"])
                  for kind, row in best]
    scratch.write(grid_path, scratch.tsv_text(rows, columns))
    scratch.write(best_path, scratch.tsv_text(best_table, best_columns))
    scratch.write(models_path, models(best, plan))


if __name__ == "__main__":
    if len(sys.argv) < 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
