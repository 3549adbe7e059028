"""Runs the reference segmenters of a sweep on one input and writes their rows
of runs.tsv, whole or not at all: each segmenter's segmentation and summary in
a temporary folder, scored against the gold when there is one.

Usage: run_references.py --bin B --input CORPUS [--gold GOLD] --source NAME
                         --kind corpus|language --learner L --references JSON
                         --output TSV
JSON is the list of the config's references as sweep_config.normalize
gives it. A random reference draws with the learner's seed (1 for a corpus);
the oracle needs the gold and is left out without one.
"""
import argparse
import json
import os
import shutil

import scratch
from checks import tool
from runs_table import learner_seed, read_json, reference_row, table


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="")
    parser.add_argument("--input", required=True)
    parser.add_argument("--gold")
    parser.add_argument("--source", required=True)
    parser.add_argument("--kind", required=True)
    parser.add_argument("--learner", required=True)
    parser.add_argument("--references", required=True)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    config = {"bin": args.bin}
    folder = scratch.temporary_folder(args.output)
    try:
        rows = []
        for reference in json.loads(args.references):
            if reference["gold"] and not args.gold:
                continue
            segmentation = os.path.join(folder, "segmentation.txt")
            summary = os.path.join(folder, "summary.json")
            command = [tool(config, reference["command"]), *reference["args"],
                       "--output", segmentation, "--summary", summary]
            if reference["seeded"]:
                command += ["--seed", str(learner_seed(args.learner))]
            if reference["gold"]:
                command += ["--gold", args.gold]
            scratch.run(command + [args.input])
            scores = None
            if args.gold:
                scores = json.loads(scratch.run([tool(config, "syllex-eval"), "--json",
                                                 segmentation, args.gold]))
            rows.append(reference_row(args.source, args.kind, args.learner, reference["model"],
                                      read_json(summary), scores, args.bin))
        scratch.write(args.output, table(rows, args.bin))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
