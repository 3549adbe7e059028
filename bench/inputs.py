#!/usr/bin/env python3
"""Worst cases of reading inputs: time per unit of input from 10^4 to 10^6.

    make && python3 bench/inputs.py [--runs N] [--bin BUILD] [--python]

- syllabification of one word whose two vowels frame a run of N consonants
  (syllex-prep --from phones --syllabify, the Klattese lists of
  examples/phones/), microseconds per phone;
- corpora of N distinct syllables, each heard once, five to an utterance
  (the worst case for the syllable table), read by syllex-baseline and
  syllex-prep --from corpus --stats, microseconds per syllable and the ratio
  to the same command's on the Brent corpus (skipped without
  ../shared/corpora/brent9mos);
- with --python, syllex.syllabify() on the same words, and how long Ctrl-C
  takes to stop it on the largest.

--bin names another build folder, to compare two builds on the same machine.
The commit of many outputs is bench/output_bench.cc (bench/README.md).
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BRENT = os.path.join(ROOT, "..", "shared", "corpora", "brent9mos", "corpus.tmp")
PHONES = os.path.join(ROOT, "examples", "phones")


def median_time(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def consonant_run(n):
    """One word: a vowel, n consonants, a vowel."""
    return "a " + "t " * n + "a ;eword\n"


def distinct_syllables(n):
    lines, line = [], []
    for i in range(n):
        line.append(f"s{i:x}/")
        if len(line) == 5:
            lines.append("".join(line) + "/\n")
            line = []
    return "".join(lines) + ("".join(line) + "/\n" if line else "")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--bin", default=os.path.join(ROOT, "build"))
    parser.add_argument("--sizes", type=int, nargs="+", default=[10**4, 10**5, 10**6])
    parser.add_argument("--syllabify-sizes", type=int, nargs="+",
                        help="the consonant runs (default: --sizes); a quadratic build needs "
                             "smaller ones")
    parser.add_argument("--python", action="store_true")
    args = parser.parse_args()
    binary = lambda name: os.path.join(args.bin, name)
    work = tempfile.mkdtemp()
    vowels = os.path.join(PHONES, "klattese.vowels")
    onsets = os.path.join(PHONES, "klattese.onsets")

    # Start-up, to take out of the small cases' figures: a one-syllable input.
    tiny = os.path.join(work, "tiny")
    with open(tiny, "w") as f:
        f.write("a ;eword\n")
    syllabify = [binary("syllex-prep"), "--from", "phones", "--syllabify", "--vowels", vowels,
                 "--onsets", onsets, "--to", "gold"]
    start = median_time(syllabify + [tiny], 7)
    print("syllabification, one consonant run\nphones\tseconds\tnet_us_per_phone")
    for n in args.syllabify_sizes or args.sizes:
        path = os.path.join(work, f"run{n}.phones")
        with open(path, "w") as f:
            f.write(consonant_run(n))
        t = median_time(syllabify + [path], args.runs)
        print(f"{n + 2}\t{t:.3f}\t{(t - start) / (n + 2) * 1e6:.2f}")

    commands = {
        "syllex-baseline": [binary("syllex-baseline")],
        "syllex-prep --stats": [binary("syllex-prep"), "--from", "corpus", "--stats"],
    }
    with open(tiny, "w") as f:
        f.write("a/\n")
    start = {name: median_time(command + [tiny], 7) for name, command in commands.items()}
    brent = {}
    if os.path.exists(BRENT):
        for name, command in commands.items():
            t = median_time(command + [BRENT], max(args.runs, 7))
            brent[name] = (t - start[name]) / 117991
    print("\ndistinct syllables, each heard once (net: less the start-up)\n"
          "command\tsyllables\tseconds\tnet_us_per_syllable\tratio_to_brent")
    for n in args.sizes:
        path = os.path.join(work, f"distinct{n}.tmp")
        with open(path, "w") as f:
            f.write(distinct_syllables(n))
        for name, command in commands.items():
            t = median_time(command + [path], args.runs)
            per = (t - start[name]) / n
            ratio = f"{per / brent[name]:.1f}" if name in brent else "NA"
            print(f"{name}\t{n}\t{t:.3f}\t{per * 1e6:.3f}\t{ratio}")
    for name, per in brent.items():
        print(f"{name}\tBrent\t\t{per * 1e6:.3f}")

    if args.python:
        sys.path.insert(0, args.bin)
        import syllex
        print("\nsyllex.syllabify(), one consonant run\nphones\tseconds")
        for n in args.sizes:
            start = time.perf_counter()
            syllex.syllabify(consonant_run(n), vowels=[*"aeiou"], onsets=["t", "s t"])
            print(f"{n + 2}\t{time.perf_counter() - start:.3f}")
        big = consonant_run(args.sizes[-1]) * 20
        timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
        start = time.perf_counter()
        timer.start()
        try:
            syllex.syllabify(big, vowels=[*"aeiou"], onsets=["t", "s t"])
            print("Ctrl-C: the call ended before the signal")
        except KeyboardInterrupt:
            print(f"Ctrl-C after 0.2 s: stopped at {time.perf_counter() - start:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
