"""Draws the fit's grid: the mean r over the percent-correct experiments, a
column for each memory mean and a row for each focus mean and pair of
standard deviations, the best setting framed. PNG and SVG, each written whole.

Usage: fit_plot.py GRID_TSV BEST_TSV PLOTS_DIR
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import pandas as pd  # noqa: E402

from plot import save  # noqa: E402

ROW_KEYS = ["memory_sd", "focus_sd", "focus"]


def main(grid_path, best_path, folder):
    os.makedirs(folder, exist_ok=True)
    grid = pd.read_csv(grid_path, sep="\t", na_values=["NA"], keep_default_na=False)
    best = pd.read_csv(best_path, sep="\t", na_values=["NA"], keep_default_na=False)
    overall = best[best["kind"] == "overall"].iloc[0]
    table = grid.pivot_table(index=ROW_KEYS, columns="memory", values="mean_r")
    rows, memories = list(table.index), list(table.columns)
    figure, axes = plt.subplots(figsize=(1.6 + 0.5 * len(memories), 1.2 + 0.24 * len(rows)),
                                constrained_layout=True)
    low, high = grid["mean_r"].min(), grid["mean_r"].max()
    image = axes.imshow(table.values, cmap="viridis", vmin=low, vmax=high, aspect="auto")
    for y, row in enumerate(rows):
        for x, memory in enumerate(memories):
            value = table.values[y, x]
            if pd.notna(value):
                axes.text(x, y, f"{value:.2f}", ha="center", va="center", fontsize=6,
                          color="white" if value < (low + high) / 2 else "black")
            if (*row, memory) == tuple(overall[k] for k in ROW_KEYS + ["memory"]):
                axes.add_patch(plt.Rectangle((x - 0.5, y - 0.5), 1, 1, fill=False,
                                             edgecolor="red", linewidth=2))
    axes.set_xticks(range(len(memories)), [f"{m:g}" for m in memories], fontsize=7)
    axes.set_yticks(range(len(rows)),
                    [f"sd {ms:g}/{fs:g}, focus {f:g}" for ms, fs, f in rows], fontsize=7)
    axes.set_xlabel("memory mean (bits)", fontsize=8)
    axes.set_ylabel("sd of memory/focus, focus mean", fontsize=8)
    axes.set_title(f"mean r with people, {len(grid)} settings (best framed)", fontsize=9)
    figure.colorbar(image, ax=axes, shrink=0.5)
    save(figure, folder, "grid", dpi=80)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
