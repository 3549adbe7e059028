#!/usr/bin/env python3
"""PARSER on a corpus at a sweep of forgetting x interference: the rows of the
README's table of reference segmenters, in Markdown.

    make && /usr/bin/python3 bench/parser_brent.py [--gold PATH] [--bin DIR] [--seeds N]

syllex-parser reads the gold file (--format gold: its words are not heard,
only its syllables and utterances), once a seed (1 to N, default 5) a rate
and a segmentation (online, the percepts; final, the final shaper's units);
syllex-eval scores each against the gold. Prints, per rate pair and
segmentation, the mean over the seeds of the table's scores, then their
standard deviation over the seeds and the median time of a run (the
summary's seconds: hearing and segmenting, without reading and writing).
The rates: Perruchet & Vinter (1998)'s, then three scaled for a corpus.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATES = [("0.05", "0.005"), ("0.001", "0.0001"), ("0.0001", "0.00001"), ("0.00001", "0.000001")]
COLUMNS = ["token_precision", "token_recall", "token_fscore", "type_fscore",
           "boundary_noedge_fscore"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--gold", default=os.path.join(ROOT, "..", "shared", "corpora",
                                                       "brent9mos", "gold.txt"))
    parser.add_argument("--bin", default=os.path.join(ROOT, "build"))
    parser.add_argument("--seeds", type=int, default=5)
    args = parser.parse_args()
    command = lambda name: os.path.join(args.bin, name)
    rows, spread = [], []
    with tempfile.TemporaryDirectory() as work:
        segmentation = os.path.join(work, "segmentation.txt")
        summary = os.path.join(work, "summary.json")
        for forgetting, interference in RATES:
            for mode in ("online", "final"):
                scores, seconds = {c: [] for c in COLUMNS}, []
                for seed in range(1, args.seeds + 1):
                    subprocess.run([command("syllex-parser"), "-q", "--format", "gold",
                                    "--seed", str(seed), "--forgetting", forgetting,
                                    "--interference", interference, "--segmentation", mode,
                                    "--summary", summary, "-o", segmentation, args.gold],
                                   check=True)
                    with open(summary) as text:
                        seconds.append(json.load(text)["seconds"])
                    evaluation = json.loads(subprocess.run(
                        [command("syllex-eval"), "--json", segmentation, args.gold], check=True,
                        capture_output=True, text=True).stdout)
                    for c in COLUMNS:
                        scores[c].append(evaluation[c])
                name = f"PARSER {forgetting}/{interference}, {mode}"
                rows.append(f"| {name} | " + " | ".join(
                    f"{statistics.mean(scores[c]):.3f}" for c in COLUMNS) + " |")
                deviations = ", ".join(f"{statistics.pstdev(scores[c]):.3f}" for c in COLUMNS)
                spread.append(f"{name}: sd {deviations}; {statistics.median(seconds):.3f} s")
    print(f"| segmenter (forgetting/interference, mean of {args.seeds} seeds) | token P | "
          "token R | token F | type F | boundary F (no edge) |")
    print("|---|---|---|---|---|---|")
    print("\n".join(rows))
    print()
    print("\n".join(spread))
    return 0


if __name__ == "__main__":
    sys.exit(main())
