#!/usr/bin/env python3
"""Times the reference segmenters against the learner on the Brent corpus.

    make && python3 bench/references.py [--runs N] [--corpus DIR]

syllex-tp (ftp, relative, and mi, absolute), syllex-baseline (syllable and
random) and syllex-segment (online, default capacities) segment the same
corpus.tmp, each writing its segmentation to a file, in rounds that run them
one after the other, so that all see the same machine. Prints the median wall
time of each and its ratio to syllex-segment's. Skipped when the corpus is
absent.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

from research_commands import ROOT, timed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpora",
                                                         "brent9mos"))
    args = parser.parse_args()
    if not os.path.isdir(args.corpus):
        print("skipped: no Brent corpus at", args.corpus)
        return 0
    binary = lambda name: os.path.join(args.bin, name)
    cases = {
        "syllex-segment": [binary("syllex-segment"), "-q", "corpus.tmp", "-o", "out.txt"],
        "syllex-tp ftp relative": [binary("syllex-tp"), "corpus.tmp", "-o", "out.txt"],
        "syllex-tp mi absolute": [binary("syllex-tp"), "--measure", "mi", "--threshold",
                                  "absolute", "corpus.tmp", "-o", "out.txt"],
        "syllex-baseline syllable": [binary("syllex-baseline"), "corpus.tmp", "-o", "out.txt"],
        "syllex-baseline random": [binary("syllex-baseline"), "--kind", "random", "corpus.tmp",
                                   "-o", "out.txt"],
    }
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(args.corpus, "corpus.tmp"), work)
        times = {name: [] for name in cases}
        for _ in range(args.runs):
            for name, command in cases.items():
                times[name].append(timed(command, work))
        learner = statistics.median(times["syllex-segment"])
        for name in cases:
            median = statistics.median(times[name])
            print(f"{name:26} {median:.4f} s   {median / learner:.2f} of syllex-segment")
    finally:
        shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
