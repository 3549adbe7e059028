#!/usr/bin/python3
"""Draws the figures of a syllex-experiment run: one per experiment, PNG and
SVG, from the tables in DIR (experiments.tsv, conditions.tsv, fit.tsv).

Usage: experiment_figures.py DIR

Percent-correct experiments: percent correct over the conditions, people and
each model, mean and standard error. Preference experiments: people's
looking-time difference (foil - word) and each model's advantage (foil - word
cost), side by side with their Cohen's d. Each file is drawn under a temporary name
and renamed.
"""
import csv
import math
import os
import sys
import tempfile
import textwrap

try:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    sys.exit(f"{sys.argv[0]}: matplotlib is missing for {sys.executable} "
             "(Debian: python3-matplotlib); --no-figures skips the figures")

UMASK = os.umask(0)
os.umask(UMASK)
COLORS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#17becf",
          "#e377c2", "#7f7f7f", "#bcbd22"]


def rows(path):
    with open(path, newline="") as table:
        return list(csv.DictReader(table, delimiter="\t"))


def value(text):
    return math.nan if text in ("NA", "") else float(text)


def save(figure, folder, stem):
    for extension in ("png", "svg"):
        handle, temporary = tempfile.mkstemp(dir=folder, prefix=".tmp-", suffix="." + extension)
        os.close(handle)
        try:
            os.chmod(temporary, 0o666 & ~UMASK)  # mkstemp's file is private
            figure.savefig(temporary, format=extension, dpi=80, bbox_inches="tight")
            os.replace(temporary, os.path.join(folder, f"{stem}.{extension}"))
        except BaseException:
            os.unlink(temporary)
            raise
    plt.close(figure)


def percent_figure(experiment, conditions, fits):
    names = list(dict.fromkeys(row["condition"] for row in conditions))
    models = list(dict.fromkeys(row["model"] for row in conditions))
    figure, axes = plt.subplots(figsize=(6.4, 3.8))
    x = range(len(names))
    human = {row["condition"]: row for row in conditions if row["model"] == models[0]}
    axes.errorbar(x, [value(human[n]["human_mean"]) for n in names],
                  yerr=[value(human[n]["human_sem"]) for n in names], color="black",
                  marker="o", capsize=3, linewidth=2, label="people")
    for i, model in enumerate(models):
        mine = {row["condition"]: row for row in conditions if row["model"] == model}
        r = fits.get(model)
        label = model if r is None else f"{model} (r = {'NA' if math.isnan(r) else f'{r:.2f}'})"
        axes.errorbar([p + 0.06 * (i + 1) for p in x], [value(mine[n]["model_mean"]) for n in names],
                      yerr=[value(mine[n]["model_sem"]) for n in names],
                      color=COLORS[i % len(COLORS)], marker="s", markersize=4, capsize=2,
                      linewidth=1.2, label=label)
    axes.axhline(50, color="grey", linestyle=":", linewidth=1)
    axes.set_xticks(list(x), names)
    axes.set_xlabel(experiment["varied"] or "condition")
    axes.set_ylabel("percent correct (± s.e.)")
    axes.set_ylim(35, 105)
    axes.set_title(experiment["title"] or experiment["experiment"], fontsize=10)
    axes.legend(fontsize=7, loc="upper left", bbox_to_anchor=(1.01, 1), frameon=False)
    return figure


def preference_figure(experiment, conditions):
    models = list(dict.fromkeys(row["model"] for row in conditions))
    first = conditions[0]
    figure, (people, learners) = plt.subplots(
        1, 2, figsize=(3 + 0.9 * len(models), 3.4), gridspec_kw={"width_ratios": [1, len(models)]})
    human_d = value(first["human_d"])
    people.bar([0], [value(first["human_mean"])], color="black", width=0.6)
    people.set_xticks([0], [f"people\nd = {human_d:.2f}\nn = {first['human_n']}"])
    people.set_ylabel("foil - word looking time (s)")
    people.axhline(0, color="grey", linewidth=0.8)
    for i, model in enumerate(models):
        row = next(r for r in conditions if r["model"] == model)
        d, mean, sem = value(row["model_d"]), value(row["model_mean"]), value(row["model_sem"])
        if not math.isfinite(mean):
            # A foil never heard by a TP model (mi of an unseen pair) costs infinitely more.
            learners.text(i, 0, f"{mean:+}\nno bar", ha="center", va="bottom", fontsize=7)
            continue
        learners.bar([i], [mean], yerr=[sem], color=COLORS[i % len(COLORS)], width=0.6, capsize=3)
        top = max(mean, 0) + (0 if math.isnan(sem) else sem)
        learners.text(i, top, f"d = {d:.1f}", ha="center", va="bottom", fontsize=7)
    learners.set_xticks(range(len(models)), [textwrap.fill(m, 14) for m in models], fontsize=6)
    learners.set_ylabel("foil - word cost (± s.e.)\nbits; TP: minus its score", fontsize=8)
    learners.margins(y=0.15)
    learners.axhline(0, color="grey", linewidth=0.8)
    figure.suptitle(experiment["title"] or experiment["experiment"], fontsize=10)
    figure.tight_layout()
    return figure


def main(folder):
    experiments = rows(os.path.join(folder, "experiments.tsv"))
    conditions = rows(os.path.join(folder, "conditions.tsv"))
    fits = rows(os.path.join(folder, "fit.tsv"))
    for experiment in experiments:
        name = experiment["experiment"]
        mine = [row for row in conditions if row["experiment"] == name]
        if experiment["report"] == "percent-correct":
            r = {row["model"]: value(row["r"]) for row in fits if row["experiment"] == name}
            figure = percent_figure(experiment, mine, r)
        else:
            figure = preference_figure(experiment, mine)
        save(figure, folder, name)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
