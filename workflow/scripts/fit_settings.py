"""Runs the battery for a group of model settings, one syllex-experiment each,
and writes their rows of grid.tsv as one table, whole or not at all.

Usage: fit_settings.py --bin B --definition D... --learners N --seed S
                       --bootstrap B --threads T --output TSV SETTING...
SETTING is a folder-style name, m150_f25_ms0_fs0.
"""
import argparse
import os
import shutil
import time

import fit_workflow as f
import scratch


def setting_row(config, definitions, args, name, folder):
    setting = f.parse_setting(name)
    out = os.path.join(folder, name)
    command = [f.tool(config, "syllex-experiment"), *definitions, *f.setting_options(setting),
               "--learners", str(args.learners), "--seed", str(args.seed),
               "--bootstrap", str(args.bootstrap), "--threads", str(args.threads),
               "--no-figures", "--no-report", "--quiet", "--output", out]
    started = time.monotonic()
    scratch.run(command)
    seconds = time.monotonic() - started
    comparison = f.read_tsv(os.path.join(out, "comparison.tsv"))[0]
    row = dict(zip(f.SETTING_COLUMNS, map(f.number, setting)))
    row["mean_r"], row["mean_rmse"] = comparison["mean_r"], comparison["mean_rmse"]
    for fit in f.read_tsv(os.path.join(out, "fit.tsv")):
        if fit["kind"] == "reference" or fit["experiment"] == "*":
            continue  # the likelihood fit's rows: the references and the joint fit
        for column in ("r", "r_low", "r_high", "rmse"):
            row[f"{fit['experiment']}_{column}"] = fit[column]
    row["seconds"] = f"{seconds:.3f}"
    return row


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="")
    parser.add_argument("--definition", action="append", required=True)
    parser.add_argument("--learners", type=int, default=100)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--bootstrap", type=int, default=1000)
    parser.add_argument("--threads", type=int, default=1)
    parser.add_argument("--output", required=True)
    parser.add_argument("settings", nargs="+")
    args = parser.parse_args()
    config = {"bin": args.bin}
    folder = scratch.temporary_folder(args.output)
    try:
        rows = [setting_row(config, args.definition, args, name, folder)
                for name in args.settings]
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    columns = list(rows[0])
    lines = ["\t".join(columns)] + ["\t".join(row[c] for c in columns) for row in rows]
    scratch.write(args.output, "\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
