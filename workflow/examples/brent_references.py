#!/usr/bin/env python3
"""The learner against every reference segmenter on one corpus: a sweep of the
workflow, then the table of its scores in Markdown.

    /usr/bin/python3 workflow/examples/brent_references.py [--gold PATH] [--bin DIR]

The corpus is a gold file (default the shared Brent corpus); the learner runs
at memory 150 and 5000 bits, focus 25, online; the references are every
baseline and the six transitional-probability variants. Everything goes under
--results (default results/brent_references): runs.tsv, the plots, and the
config it wrote. Run it from the repository's root.
"""
import argparse
import csv
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REFERENCES = ["syllable", "utterance", "{random: 0.5}", "oracle"] + [
    f"{{tp: [{m}, {t}]}}" for t in ("relative", "absolute") for m in ("ftp", "btp", "mi")]
COLUMNS = [("token_precision", "token P"), ("token_recall", "token R"),
           ("token_fscore", "token F"), ("type_fscore", "type F"),
           ("boundary_noedge_fscore", "boundary F (no edge)")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--gold", default=os.path.join("..", "shared", "corpora", "brent9mos",
                                                       "gold.txt"))
    parser.add_argument("--bin", default="", help="folder of the syllex commands (default PATH)")
    parser.add_argument("--results", default=os.path.join("results", "brent_references"))
    parser.add_argument("--cores", default="2")
    args = parser.parse_args()
    os.makedirs(args.results, exist_ok=True)
    config = os.path.join(args.results, "config.yaml")
    with open(config, "w") as out:
        out.write(f"""bin: "{os.path.abspath(args.bin) if args.bin else ''}"
results: {args.results}
segmentation: online
grid: {{memory: [150, 5000], focus: [25]}}
cells_per_job: 2
references: [{", ".join(REFERENCES)}]
corpora:
  brent: {{path: {os.path.abspath(args.gold)}, format: gold}}
""")
    subprocess.run(["snakemake", "-s", os.path.join(ROOT, "workflow", "Snakefile"), "--cores",
                    args.cores, "--configfile", config, "-q"], check=True)
    with open(os.path.join(args.results, "runs.tsv")) as table:
        rows = list(csv.DictReader(table, delimiter="\t"))
    print("| segmenter | " + " | ".join(name for _, name in COLUMNS) + " |")
    print("|---|" + "---|" * len(COLUMNS))
    for row in rows:
        name = row["model"]
        if name == "learner":
            name = f"learner, memory {row['memory']}, focus {row['focus']}"
        print(f"| {name} | " + " | ".join(f"{float(row[c]):.3f}" for c, _ in COLUMNS) + " |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
