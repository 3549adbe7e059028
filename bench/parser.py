#!/usr/bin/env python3
"""Times syllex-parser on the Brent corpus and on generated streams of 10^4 to
10^6 syllables, at the published rates, at rates scaled for a corpus and
without forgetting.

    make && python3 bench/parser.py [--runs N] [--bin DIR] [--corpus DIR]

Each case runs syllex-parser (drawn sizes, seed 1, online) writing its
segmentation and --summary to files. Prints per case the median wall time of
the command, the median of the run's own seconds from the summary (hearing the
corpus and segmenting it, without reading and writing), both per syllable,
and the final shaper's size: the cost per syllable should stay flat as the
stream and the shaper grow. Generated streams come from tools/gen_corpus.py
zipf N --seed 1, as bench.py's. Brent is skipped when the corpus is absent.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from research_commands import ROOT, timed

# The third, without forgetting or interference, lets the shaper grow with the
# stream: what a cycle costs must not grow with it.
RATES = [("published", "0.05", "0.005"), ("corpus", "0.0001", "0.00001"), ("none", "0", "0")]


def run(command, cwd):
    wall = timed(command, cwd)
    with open(os.path.join(cwd, "summary.json")) as summary:
        return wall, json.load(summary)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpora",
                                                         "brent9mos"))
    args = parser.parse_args()
    work = tempfile.mkdtemp()
    try:
        streams = []
        brent = os.path.join(args.corpus, "corpus.tmp")
        if os.path.exists(brent):
            shutil.copy(brent, os.path.join(work, "brent.tmp"))
            streams.append(("Brent", "brent.tmp"))
        else:
            print("Brent skipped: no corpus at", brent)
        for size in (10_000, 100_000, 1_000_000):
            name = f"zipf{size}.tmp"
            with open(os.path.join(work, name), "w") as out:
                subprocess.run([sys.executable, os.path.join(ROOT, "tools", "gen_corpus.py"),
                                "zipf", str(size), "--seed", "1"], check=True, stdout=out)
            streams.append((f"generated 10^{len(str(size)) - 1}", name))

        print("| stream | rates | syllables | shaper units | wall s | us/syl | run s | run us/syl |")
        print("|---|---|---|---|---|---|---|---|")
        for label, name in streams:
            for rates, forgetting, interference in RATES:
                command = [os.path.join(args.bin, "syllex-parser"), "-q", "--forgetting",
                           forgetting, "--interference", interference, "--summary",
                           "summary.json", "-o", "out.txt", name]
                results = [run(command, work) for _ in range(args.runs)]
                wall = statistics.median(r[0] for r in results)
                seconds = statistics.median(r[1]["seconds"] for r in results)
                summary = results[0][1]
                syllables = summary["input"]["syllables"]
                print(f"| {label} | {rates} {forgetting}/{interference} | {syllables:,} | "
                      f"{summary['shaper_units']:,} | {wall:.3f} | {1e6 * wall / syllables:.2f} | "
                      f"{seconds:.3f} | {1e6 * seconds / syllables:.3f} |")
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
