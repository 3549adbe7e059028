"""Runs the reference segmenters of a sweep on one input and writes their rows
of runs.tsv, whole or not at all: each segmenter's segmentation and summary in
a temporary folder, scored against the gold when there is one.

Usage: run_references.py --bin B --input CORPUS [--gold GOLD] --source NAME
                         --kind corpus|language --learner L --references JSON
                         --output TSV
JSON is the list of the config's references as syllex_workflow.normalize
gives it. A random reference draws with the learner's seed (1 for a corpus);
the oracle needs the gold and is left out without one.
"""
import argparse
import json
import os
import shutil

import syllex_workflow as w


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
    folder = w.temporary_folder(args.output)
    try:
        rows = []
        for reference in json.loads(args.references):
            if reference["gold"] and not args.gold:
                continue
            segmentation = os.path.join(folder, "segmentation.txt")
            summary = os.path.join(folder, "summary.json")
            command = [w.tool(config, reference["command"]), *reference["args"],
                       "--output", segmentation, "--summary", summary]
            if reference["seeded"]:
                command += ["--seed", str(w.learner_seed(args.learner))]
            if reference["gold"]:
                command += ["--gold", args.gold]
            w.run(command + [args.input])
            scores = None
            if args.gold:
                scores = json.loads(w.run([w.tool(config, "syllex-eval"), "--json", segmentation,
                                           args.gold]))
            rows.append(w.reference_row(args.source, args.kind, args.learner,
                                        reference["model"], w.read_json(summary), scores))
        w.write_atomic(args.output, w.table(rows))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
