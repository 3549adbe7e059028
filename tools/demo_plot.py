#!/usr/bin/python3
"""Prints the mean bits of each class of test items and draws the demo's
figure: the bits of every item by class, and the target words' codelength
over the ten tenths of the input.

Usage: demo_plot.py ITEMS_TSV CURVES_TSV PNG
ITEMS_TSV and CURVES_TSV as syllex-segment writes them (--test-output, --curves).
Needs matplotlib only, so that the demo does without pandas.
"""
import csv
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "workflow",
                                "scripts"))
import syllex_workflow as w  # noqa: E402


def read_tsv(path):
    with open(path, newline="") as table:
        return list(csv.DictReader(table, delimiter="\t"))


def print_means(items):
    means = w.mean_bits(items)
    print("class       items  mean bits")
    for label, column in w.ITEM_CLASSES:
        count = sum(1 for row in items if row["class"] == label)
        mean = "NA" if means[column] is None else f"{means[column]:.2f}"
        print(f"{label:<10}  {count:>5}  {mean:>9}")
    print("(bits: the item cut into chunks of the final lexicon, their codelengths summed;"
          " fewer bits, a better known item)")


def items_panel(axes, items):
    for x, (label, column) in enumerate(w.ITEM_CLASSES):
        bits = [float(row["bits"]) for row in items
                if row["class"] == label and row["bits"] != "NA"]
        if not bits:
            continue
        # Items share a value often: spread them sideways to show each.
        spread = [x + 0.25 * ((i % 9) - 4) / 4 for i in range(len(bits))]
        axes.scatter(spread, bits, s=14, alpha=0.6)
        mean = sum(bits) / len(bits)
        axes.hlines(mean, x - 0.35, x + 0.35, color="black")
        axes.annotate(f"{mean:.2f}", (x + 0.37, mean), va="center", fontsize=8)
    axes.set_xticks(range(len(w.ITEM_CLASSES)),
                    [f"{label}s" for label, _ in w.ITEM_CLASSES])
    axes.set_xlim(-0.6, len(w.ITEM_CLASSES) - 0.2)
    axes.set_ylim(bottom=0)
    axes.set_ylabel("bits after learning (line: class mean)")
    axes.set_title("test items", fontsize=10)


def curves_panel(axes, curves):
    targets = list(dict.fromkeys(row["target"] for row in curves))
    for target in targets:
        points = [(int(row["block"]), float(row["value"])) for row in curves
                  if row["target"] == target]
        axes.plot([b for b, _ in points], [v for _, v in points], marker="o", markersize=3,
                  label=target)
    axes.set_xticks(range(1, 11))
    axes.set_xlabel("block (tenth of the input)")
    axes.set_ylabel("codelength (bits)")
    axes.set_title("target words", fontsize=10)
    if targets:
        axes.legend(fontsize=8)


def main(items_path, curves_path, png):
    items = read_tsv(items_path)
    print_means(items)
    figure, (left, right) = plt.subplots(1, 2, figsize=(9, 3.6))
    items_panel(left, items)
    curves_panel(right, read_tsv(curves_path))
    figure.tight_layout()
    figure.savefig(png, dpi=100)
    print(f"plot: {png}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
