"""Runs the battery for a group of model settings on one seed set, in one
syllex-experiment run (--models: the settings share their languages), and
writes their rows of grid.tsv as one table, whole or not at all.

Usage: fit_settings.py --bin B --definition D... --learners N --seeds SEEDS_TSV
                       --seed-set K --searched FIXED,POPULATION --threads T
                       --output TSV SETTING...
SETTING is a folder-style name, m150_f25_ms0_fs0. The rows leave out the
summary over seed sets, which fit_gather.py adds; seconds is the run's wall
time shared out evenly over its settings.
"""
import argparse
import os
import shutil
import time

import fit_workflow as f
import scratch


def run_rows(args, names, folder):
    seeds = f.read_seeds(args.seeds)[f"set{args.seed_set}"]
    if int(seeds["learners"]) != args.learners:
        raise SystemExit(f"fit_settings.py: {args.seeds} plans {seeds['learners']} learners a "
                         f"condition, not {args.learners}: rerun its rule")
    fixed, population = (int(x) for x in args.searched.split(","))
    settings = [f.parse_setting(name) for name in names]
    models = [f.setting_model(s, name, population if f.is_population(s) else fixed)
              for s, name in zip(settings, names)]
    models_file = os.path.join(folder, "models.yaml")
    scratch.write(models_file, f.models_yaml(models))
    out = os.path.join(folder, "run")
    command = [f.tool({"bin": args.bin}, "syllex-experiment"), *args.definition,
               "--models", models_file, "--learners", str(args.learners),
               "--seed", seeds["seed"], "--bootstrap", "1", "--threads", str(args.threads),
               "--no-figures", "--no-report", "--quiet", "--output", out]
    started = time.monotonic()
    scratch.run(command)
    seconds = (time.monotonic() - started) / len(names)
    comparison = {row["model"]: row
                  for row in scratch.read_tsv(os.path.join(out, "comparison.tsv"))}
    fits = {}
    for row in scratch.read_tsv(os.path.join(out, "fit.tsv")):
        if row["kind"] != "reference":
            fits.setdefault(row["model"], []).append(row)
    rows = []
    for setting, name in zip(settings, names):
        joint = next(r for r in fits[name] if r["experiment"] == "*")
        row = dict(zip(f.SETTING_COLUMNS, map(f.number, setting)))
        row["parameters"] = joint["parameters"]
        row.update(seed_set=str(args.seed_set), seed=seeds["seed"])
        for column in f.RUN_COLUMNS[2:]:
            row[column] = joint[column]
        for fit in fits[name]:
            if fit["experiment"] != "*":
                row[f"{fit['experiment']}_r"] = fit["r"]
                row[f"{fit['experiment']}_rmse"] = fit["rmse"]
        row["mean_r"] = comparison[name]["mean_r"]
        row["mean_rmse"] = comparison[name]["mean_rmse"]
        row["seconds"] = f"{seconds:.3f}"
        rows.append(row)
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="")
    parser.add_argument("--definition", action="append", required=True)
    parser.add_argument("--learners", type=int, default=100)
    parser.add_argument("--seeds", required=True)
    parser.add_argument("--seed-set", type=int, required=True)
    parser.add_argument("--searched", default="0,0")
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--output", required=True)
    parser.add_argument("settings", nargs="+")
    args = parser.parse_args()
    folder = scratch.temporary_folder(args.output)
    try:
        rows = run_rows(args, args.settings, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    scratch.write(args.output, scratch.tsv_text(rows, list(rows[0])))


if __name__ == "__main__":
    main()
