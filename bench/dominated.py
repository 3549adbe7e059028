#!/usr/bin/env python3
"""Time per syllable on streams that one chunk dominates, against Brent, from 10^4 to 10^6.

Usage: /usr/bin/python3 bench/dominated.py [--runs 3] [--sizes 10000 100000 1000000]
                                           [--bin build] [--corpora ../shared/corpora]
                                           [--python]

Four streams of about N syllables each, learned by the fixed-file program in
result-file mode 2 (medians of the runs, peak memory from /usr/bin/time):

  brent        the Brent corpus repeated to N syllables, default capacities;
  pa/bi/ku     syllex-lang --words pa/bi/ku --tokens N/3 --allow-repeats: one
               word, no boundary, so the focus grows to the rest of the input;
  ab/          one syllable N times, closed by a boundary: every codelength is 0;
  one utterance, focus 2^31 - 1
               Brent's syllables in one utterance closed by a boundary, with a
               focus capacity of 2147483647 bits that never fills.

Parameter files are written by the Python module syllex built in --bin. CPU
time (user and system) is given beside wall time: on a shared machine it varies
less. The last column divides each stream's CPU time per syllable by Brent's at
the same size. The engine's messages (a gain diagnostic at nearly every step of
the dominated streams) go to /dev/null with the rest of standard output.
--python also times /usr/bin/python3 learning "ab/" * 3,000,000 + "/" with the
module of --bin, warnings ignored, and the learning's own seconds from its
summary. The Brent streams are skipped when the corpora folder is absent.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402  (the house helpers: measure, syllables)

ROOT = bench.ROOT


def brent_utterances(corpora):
    path = os.path.join(corpora, "brent9mos", "corpus.tmp")
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return [line.strip() for line in f if line.strip()]


def repeated_utterances(utterances, size):
    """Whole utterances, cycling through the corpus, until size syllables."""
    out, count = [], 0
    while count < size:
        for line in utterances:
            out.append(line)
            count += bench.syllables(line)
            if count >= size:
                break
    return "\n".join(out) + "\n"


def one_utterance(utterances, size):
    syllables = [s for line in utterances for s in line.split("/") if s]
    stream = [syllables[i % len(syllables)] for i in range(size)]
    return "/".join(stream) + "//"


def language(binary_folder, size):
    command = [os.path.join(binary_folder, "syllex-lang"), "--words", "pa/bi/ku",
               "--tokens", str(max(1, size // 3)), "--allow-repeats"]
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def python_figures(binary_folder):
    script = ("import time, syllex\n"
              "start = time.perf_counter()\n"
              "run = syllex.learn('ab/' * 3_000_000 + '/')\n"
              "print(time.perf_counter() - start, run.summary['seconds'])\n")
    environment = dict(os.environ, PYTHONPATH=binary_folder)
    result = subprocess.run(["/usr/bin/python3", "-W", "ignore", "-c", script], env=environment,
                            check=True, capture_output=True, text=True)
    return [float(value) for value in result.stdout.split()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sizes", type=int, nargs="*", default=[10**4, 10**5, 10**6])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpora", default=os.path.join(ROOT, "..", "shared", "corpora"))
    parser.add_argument("--python", action="store_true")
    args = parser.parse_args()
    folder = os.path.abspath(args.bin)
    binary = os.path.join(folder, "syllex")
    if not os.path.exists(binary):
        subprocess.run(["make", "-C", ROOT, "all"], check=True, stdout=subprocess.DEVNULL)
    sys.path.insert(0, folder)
    import syllex

    def parameters(focus):
        return syllex.parameter_file(memory=150, focus=focus, result_file_mode=2)

    utterances = brent_utterances(args.corpora)
    scratch = tempfile.mkdtemp(prefix="syllex_dominated_")
    default = parameters(25)
    print(f"binary: {binary}; runs per case: {args.runs}")
    print(f"{'stream':32} {'syllables':>9} {'wall s':>7} {'cpu s':>6} {'peak MB':>7} "
          f"{'wall us/syl':>11} {'cpu us/syl':>10} {'/ brent':>7}")
    for size in args.sizes:
        cases = []
        if utterances:
            cases.append(("brent", repeated_utterances(utterances, size), default))
        cases.append(("pa/bi/ku", language(folder, size), default))
        cases.append(("ab/", "ab/" * size + "/", default))
        if utterances:
            cases.append(("one utterance, focus 2^31 - 1", one_utterance(utterances, size),
                          parameters(2147483647)))
        brent_rate = None
        for index, (name, corpus, params) in enumerate(cases):
            case = os.path.join(scratch, f"{size}-{index}")
            os.makedirs(case)
            with open(os.path.join(case, "corpus.tmp"), "w") as f:
                f.write(corpus)
            with open(os.path.join(case, "param03.tmp"), "w") as f:
                f.write(params)
            count = bench.syllables(corpus)
            seconds, peak, cpu = bench.measure_with_cpu(binary, case, args.runs)
            rate = cpu / count * 1e6
            if name == "brent":
                brent_rate = rate
            ratio = f"{rate / brent_rate:7.2f}" if brent_rate else f"{'':7}"
            print(f"{name:32} {count:>9} {seconds:>7.3f} {cpu:>6.3f} {peak / 1024:>7.1f} "
                  f"{seconds / count * 1e6:>11.2f} {rate:>10.2f} {ratio}", flush=True)
            subprocess.run(["rm", "-rf", case], check=True)
    os.rmdir(scratch)
    if args.python:
        start = time.perf_counter()
        total, learning = python_figures(folder)
        print(f"python3 syllex.learn('ab/' * 3_000_000 + '/'): {total:.2f} s in learn(), "
              f"{learning:.2f} s learning ({time.perf_counter() - start:.2f} s with start-up)")


if __name__ == "__main__":
    main()
