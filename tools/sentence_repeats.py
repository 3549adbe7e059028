#!/usr/bin/env python3
"""How often a sentence of the battery's streams holds some word twice.

  tools/sentence_repeats.py [DEFINITION] [--bin DIR] [--learners N] [--seed S]
                            [--stream continuous|sentences]

Runs syllex-experiment on the definition (default experiments/frank2010.yaml)
with the TP model and --keep, so the streams are exactly the battery's (learner
i of the c-th condition has seed S + c N + i), and reads every kept stream: a
line is a sentence (an utterance). Prints TSV, a row per condition:
experiment, condition, streams, sentences, the share of sentences holding some
word twice (repeated), the share holding a word twice in a row (in_a_row) and
the most tokens of one word in one sentence (most_of_a_word). --stream rewrites every design's stream key in a scratch copy
of the definition, to set another rule beside the definition's; a definition
without the key is read as it is (continuous).
"""
import argparse
import collections
import os
import re
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def definition_text(path, stream):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if stream is not None:
        text = re.sub(r"(?m)^(\s*stream:\s*)[A-Za-z-]+", r"\g<1>" + stream, text)
    # The scratch copy needs no participants (their table stays beside the original).
    return re.sub(r"(?m)^\s*participants:.*\n", "", text)


def kept_streams(bin_dir, definition, learners, seed, work):
    out = os.path.join(work, "run")
    subprocess.run([os.path.join(bin_dir, "syllex-experiment"), definition, "--model", "tp",
                    "--learners", str(learners), "--seed", str(seed), "--keep", "--no-figures",
                    "-q", "-o", out], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(out, "keep")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("definition", nargs="?",
                        default=os.path.join(ROOT, "experiments", "frank2010.yaml"))
    parser.add_argument("--bin", default=os.path.join(ROOT, "build"),
                        help="folder of the syllex commands (default build/)")
    parser.add_argument("--learners", type=int, default=1000, help="streams a condition")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--stream", choices=["continuous", "sentences"])
    args = parser.parse_args()
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when a pager or head stops reading
    with tempfile.TemporaryDirectory(prefix="syllex-repeats.") as work:
        definition = os.path.join(work, os.path.basename(args.definition))
        with open(definition, "w", encoding="utf-8") as f:
            f.write(definition_text(args.definition, args.stream))
        keep = kept_streams(args.bin, definition, args.learners, args.seed, work)
        print("experiment\tcondition\tstreams\tsentences\trepeated\tin_a_row\tmost_of_a_word")
        for experiment in sorted(os.listdir(keep)):
            conditions = os.listdir(os.path.join(keep, experiment))
            for condition in sorted(conditions, key=lambda c: (len(c), c)):
                folder = os.path.join(keep, experiment, condition)
                streams = sentences = repeated = in_a_row = most = 0
                for name in os.listdir(folder):
                    if not name.endswith(".txt"):
                        continue
                    streams += 1
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        for line in f:
                            words = line.split()
                            counts = collections.Counter(words)
                            in_a_row += any(a == b for a, b in zip(words, words[1:]))
                            sentences += 1
                            top = max(counts.values())
                            repeated += top > 1
                            most = max(most, top)
                print(f"{experiment}\t{condition}\t{streams}\t{sentences}\t"
                      f"{repeated / sentences:.4f}\t{in_a_row / sentences:.4f}\t{most}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
