#!/usr/bin/python3
"""Prints the mean bits of each class of test items and draws the demo's
figure (syllex.figures' demo figure): the bits of every item by class, and
the target words' codelength over the ten tenths of the input.

Usage: demo_plot.py ITEMS_TSV CURVES_TSV PNG
ITEMS_TSV and CURVES_TSV as syllex-segment writes them (--test-output, --curves).
Needs matplotlib only (the package's pure-Python modules, from the source tree).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python",
                                "syllex"))
import atomic  # noqa: E402
import figures  # noqa: E402
import tables  # noqa: E402


def print_means(items):
    print("class       items  mean bits")
    for label in items.distinct("class"):
        mine = [row for row in items if row.get("class") == label]
        mean = tables.mean([tables.number(row.get("bits")) for row in mine])
        print(f"{label:<10}  {len(mine):>5}  {'NA' if mean != mean else f'{mean:.2f}':>9}")
    print("(bits: the item cut into chunks of the final lexicon, their codelengths summed;"
          " fewer bits, a better known item)")


def main(items_path, curves_path, png):
    items = tables.read(items_path)
    print_means(items)
    figure = figures.demo_figure(items, tables.read(curves_path))
    atomic.write(png, figures.render(figure, "png"))
    print(f"plot: {png}")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
