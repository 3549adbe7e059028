"""The figures of syllex, in one style sized for a talk.

- experiment: a figure per experiment of a syllex-experiment run, from the
  tables in its folder;
- sweep: the workflow's sweep (runs.tsv and the target curves);
- fit: the workflow's fit grid;
- demo: make demo's test items and target curves.

Usage (syllex-experiment runs the first; python3 -m syllex.figures alike):
  figures.py experiment DIR [--figure-size W,H] [--dpi N]
  figures.py sweep RUNS_TSV PLOTS_DIR PLAN_JSON [--figure-size W,H] [--dpi N]
  figures.py fit GRID_TSV BEST_TSV PLOTS_DIR [--figure-size W,H] [--dpi N]
  figures.py demo ITEMS_TSV CURVES_TSV PNG [--figure-size W,H] [--dpi N]

Figures are W x H inches (default 8 x 4.5, a 16:9 slide) at N dots an inch
(default 150: 1200 x 675 pixels), with text of 11 to 14 points and lines of
2 points, readable on a projected slide. Each is written as PNG and SVG (the
demo's as the one file named), each file whole. Texts are drawn as written:
$, _ and ^ are not math markup, and bytes that are not UTF-8 show as U+FFFD.
Tables are read by their headers; a column that is absent leaves out what
it would have drawn (an undefined standard error draws no error bar).
"""
import argparse
import io
import json
import math
import os
import sys
import textwrap
import warnings

import matplotlib
import matplotlib.colors
import matplotlib.patches
from matplotlib.figure import Figure
from matplotlib.lines import Line2D
from matplotlib.ticker import FixedLocator, FuncFormatter, NullLocator
import numpy as np

if __package__:
    from . import atomic, tables
else:  # run as a script, or imported from the package's folder
    import atomic
    import tables

number = tables.number

SIZE = (8.0, 4.5)  # inches: a 16:9 slide
DPI = 150
# Sizes a slide shows from the back of a room; SVG ids seeded, so that a
# figure's SVG is the same from run to run.
RC = {
    "font.size": 13, "axes.titlesize": 14, "axes.labelsize": 13, "xtick.labelsize": 12,
    "ytick.labelsize": 12, "legend.fontsize": 11, "legend.title_fontsize": 11,
    "figure.titlesize": 15, "lines.linewidth": 2.2, "lines.markersize": 7,
    "axes.linewidth": 1.2, "xtick.major.width": 1.2, "ytick.major.width": 1.2,
    "xtick.major.size": 5, "ytick.major.size": 5, "errorbar.capsize": 4,
    "axes.spines.top": False, "axes.spines.right": False,
    "svg.hashsalt": "syllex", "savefig.facecolor": "white",
}
# Okabe & Ito's colours, told apart by colour-blind readers; people in black.
COLOURS = ["#0072B2", "#D55E00", "#009E73", "#CC79A7", "#E69F00", "#56B4E9", "#999999",
           "#882255"]
PEOPLE = "black"
GREY = "#555555"
# The size of a sample of people a predictive interval stands for when a
# condition does not say (Frank et al. (2010) tested about 12 a condition).
PEOPLE_DEFAULT = 12
RESAMPLES = 4000
# A learner's accuracy in learners.tsv: the first of these columns there.
ACCURACY_COLUMNS = ("expected_accuracy", "accuracy", "score")


class Style:
    """A figure's size (inches) and resolution (dots an inch)."""

    def __init__(self, size=None, dpi=None):
        self.size = tuple(float(x) for x in size) if size else SIZE
        self.dpi = float(dpi) if dpi else DPI
        if len(self.size) != 2 or not all(0.5 <= x <= 100 for x in self.size):
            raise ValueError(f"a figure's size is W,H in inches, each 0.5 to 100, not {size}")
        if not 10 <= self.dpi <= 2400:
            raise ValueError(f"dpi must lie between 10 and 2400, not {dpi}")

    def figure(self, size=None):
        return Figure(figsize=size or self.size, dpi=self.dpi, layout="constrained")

    def rc(self):
        """The house style's settings, text and lines shrunk in a figure
        smaller than a slide's (down to half), so that they still fit."""
        scale = max(0.5, min(1.0, self.size[0] / SIZE[0], self.size[1] / SIZE[1]))
        return {key: value * scale if key.endswith(("size", "width")) and not isinstance(
            value, str) else value for key, value in RC.items()}


def styled(function):
    """Runs a drawing function in the house style of its style= (rc settings
    are read as artists are made)."""
    def draw(*args, **kwargs):
        kwargs["style"] = kwargs.get("style") or Style()
        with matplotlib.rc_context(kwargs["style"].rc()):
            return function(*args, **kwargs)
    draw.__name__, draw.__doc__ = function.__name__, function.__doc__
    return draw


def text(value, width=None):
    """A label as drawn: str of any bytes, wrapped to width characters."""
    if isinstance(value, bytes):
        value = value.decode("utf-8", errors="replace")
    value = str(value).encode("utf-8", errors="replace").decode("utf-8")
    value = "".join(c if c.isprintable() or c == "\n" else "\ufffd" for c in value)
    if width:
        value = textwrap.fill(value, width)
    # Every $ escaped: no math markup, so _ and ^ stay as written too.
    return value.replace("$", r"\$")


def save(figure, folder, stem, formats=("png", "svg")):
    """Writes FOLDER/STEM.png and .svg, each whole; returns their paths."""
    paths = []
    for extension in formats:
        path = os.path.join(folder, f"{stem}.{extension}")
        atomic.write(path, render(figure, extension))
        paths.append(path)
    return paths


def render(figure, extension):
    """The figure's bytes in a format (png, svg)."""
    buffer = io.BytesIO()
    metadata = {"Date": None} if extension == "svg" else None
    with matplotlib.rc_context(RC), warnings.catch_warnings():
        # A figure too small for its texts is still drawn, as well as it fits.
        warnings.filterwarnings("ignore", "constrained_layout not applied")
        if figure.get_layout_engine() is not None:
            # Laid out once, the same in every format.
            figure.draw_without_rendering()
            figure.set_layout_engine("none")
        figure.savefig(buffer, format=extension, dpi=figure.dpi, metadata=metadata)
    return buffer.getvalue()


def legend_panel(figure, axes, handles, labels, title=None):
    """A legend in its own axes beside the plot, so the figure keeps its size."""
    axes.axis("off")
    if handles:
        axes.legend(handles, [text(label, 28) for label in labels], loc="upper left",
                    frameon=False, title=title, borderaxespad=0)


def message_figure(style, message):
    figure = style.figure()
    axes = figure.add_subplot()
    axes.axis("off")
    axes.text(0.5, 0.5, text(message, 50), ha="center", va="center")
    return figure


# ---- The battery's experiments.


def experiment_rows(experiment, conditions):
    """An experiment's name, its rows of conditions.tsv, their models and
    conditions in order, and people's row of each condition (every model's
    row carries them)."""
    name = experiment.get("experiment", "")
    mine = conditions.where(experiment=name)
    models = mine.distinct("model")
    names = mine.distinct("condition")
    human = {row["condition"]: row for row in mine.where(model=models[0])} if models else {}
    return name, mine, models, names, human


def accuracy_column(learners):
    for column in ACCURACY_COLUMNS:
        if learners.has(column):
            return column
    return None


def predictive_interval(values, n, seed, statistic=None):
    """The 2.5% and 97.5% quantiles of the statistic over samples of n values
    drawn with replacement: where a sample of n people would fall were they
    these simulated learners."""
    values = np.asarray([v for v in values if math.isfinite(v)], dtype=float)
    if len(values) < 2 or n < 1:
        return math.nan, math.nan
    statistic = statistic or (lambda rows: rows.mean(axis=1))
    rng = np.random.default_rng(seed)
    samples = values[rng.integers(0, len(values), size=(RESAMPLES, n))]
    with np.errstate(divide="ignore", invalid="ignore"):
        stats = statistic(samples)
    stats = stats[np.isfinite(stats)]
    if len(stats) == 0:
        return math.nan, math.nan
    low, high = np.quantile(stats, [0.025, 0.975])
    return float(low), float(high)


def people_count(row):
    n = number(row.get("human_n"))
    return int(n) if math.isfinite(n) and n >= 1 else PEOPLE_DEFAULT


def tick_points():
    size = matplotlib.rcParams["xtick.labelsize"]
    return float(size) if isinstance(size, (int, float)) else RC["xtick.labelsize"]


class Axis:
    """Where conditions go on x: their values on a numeric axis (a log one
    when they span a factor of 10 or more), else their order; and the small
    shifts that set people and models side by side."""

    def __init__(self, names, values, slots):
        self.names = names
        self.numeric = (len(values) > 0 and all(math.isfinite(v) for v in values)
                        and len(set(values)) == len(values))
        self.log = self.numeric and min(values) > 0 and max(values) / min(values) >= 10
        self.x = list(values) if self.numeric else list(range(len(names)))
        # Side by side within 60% of the closest conditions' gap, on the
        # axis's own scale.
        places = sorted(math.log10(x) for x in self.x) if self.log else sorted(self.x)
        gaps = [b - a for a, b in zip(places, places[1:])]
        spread = (places[-1] - places[0]) if len(places) > 1 else 0
        width = min(0.6 * min(gaps), 0.15 * spread) if gaps and spread > 0 else 0.8
        self.step = (width if self.numeric else 0.8) / max(slots, 1)
        self.slots = slots

    def at(self, index, slot, jitter=0.0):
        shift = (slot - (self.slots - 1) / 2 + jitter) * self.step
        return self.x[index] * 10 ** shift if self.log else self.x[index] + shift

    def dress(self, axes, label, width=5.0):
        """Ticks at the conditions, labelled with their names; width is the
        axes' width in inches, to turn labels that would touch."""
        if self.log:
            axes.set_xscale("log")
        axes.xaxis.set_major_locator(FixedLocator(self.x))
        labels = [text(n) for n in self.names]
        axes.xaxis.set_major_formatter(FuncFormatter(
            lambda value, position: labels[position] if position is not None
            and position < len(labels) else ""))
        axes.xaxis.set_minor_locator(NullLocator())
        places = [math.log10(x) for x in self.x] if self.log else list(self.x)
        order = sorted(range(len(places)), key=places.__getitem__)
        spread = places[order[-1]] - places[order[0]] if len(places) > 1 else 0
        for a, b in zip(order, order[1:]):
            # Labels that would touch are turned: a character is about 0.6
            # of the font's size wide.
            room = (places[b] - places[a]) / spread * width * 0.85 if spread > 0 else width
            need = (len(labels[a]) + len(labels[b])) / 2 * 0.6 * tick_points() / 72
            if room < need + 0.08:
                axes.tick_params(axis="x", labelrotation=45)
                break
        if self.log:
            low, high = min(self.x), max(self.x)
            margin = (high / low) ** 0.06
            axes.set_xlim(low / margin, high * margin)
        elif len(self.x) > 1:
            margin = 0.06 * (max(self.x) - min(self.x))
            axes.set_xlim(min(self.x) - margin, max(self.x) + margin)
        else:
            axes.set_xlim(self.x[0] - 0.6, self.x[0] + 0.6)
        axes.set_xlabel(text(label + (" (log scale)" if self.log else "")))


def learner_values(learners, model, experiment, condition, column, scale=1.0):
    if column is None or not learners.has("model", "experiment", "condition"):
        return []
    return [scale * number(row.get(column)) for row in learners.rows
            if row.get("model") == model and row.get("experiment") == experiment
            and row.get("condition") == condition]


def strip(axes, xs, ys, colour):
    if xs:
        axes.scatter(xs, ys, s=10, color=colour, alpha=0.25, linewidths=0, zorder=1)


@styled
def percent_figure(experiment, conditions, learners, fits=None, style=None):
    """Percent correct over the conditions: people's means with their SEM;
    each model's mean, its simulated learners one dot each, and the range
    (95%) of the mean of as many simulated people as the condition tested."""
    name, mine, models, names, human = experiment_rows(experiment, conditions)
    if not models or not names:
        return message_figure(style, f"{name}: no conditions")
    axis = Axis(names, [number(human[c].get("value")) for c in names], len(models) + 1)
    column = accuracy_column(learners)
    fits = fits or tables.Table([], [])
    figure = style.figure()
    grid = figure.add_gridspec(1, 2, width_ratios=[3.0, 1.35])
    axes = figure.add_subplot(grid[0])
    handles, labels = [], []
    lowest = 100.0
    drew_learners = drew_intervals = False

    means = [number(human[c].get("human_mean")) for c in names]
    sems = [number(human[c].get("human_sem")) for c in names]
    people_x = [axis.at(i, 0) for i in range(len(names))]
    has_sem = any(math.isfinite(s) for s in sems)
    line = axes.errorbar(people_x, means, yerr=[s if math.isfinite(s) else 0 for s in sems]
                         if has_sem else None, color=PEOPLE, marker="o", markersize=8,
                         linewidth=2.4, zorder=4)
    lowest = min([lowest] + tables.finite(means))
    handles.append(line)
    labels.append("people: mean ± SEM" if has_sem else "people: mean")

    for m, model in enumerate(models):
        colour = COLOURS[m % len(COLOURS)]
        rows = {row["condition"]: row for row in mine.where(model=model)}
        model_means, xs = [], []
        for i, condition in enumerate(names):
            values = learner_values(learners, model, name, condition, column, 100.0)
            values = tables.finite(values)
            x = axis.at(i, m + 1)
            xs.append(x)
            if values:
                jitter = np.random.default_rng(1000 * m + i).uniform(-0.3, 0.3, len(values))
                strip(axes, [axis.at(i, m + 1, j) for j in jitter], values, colour)
                drew_learners = True
                model_means.append(tables.mean(values))
                lowest = min([lowest] + values)
                low, high = predictive_interval(values, people_count(human[condition]),
                                                seed=7919 * m + i)
                if math.isfinite(low):
                    axes.plot([x, x], [low, high], color=colour, linewidth=7, alpha=0.35,
                              solid_capstyle="butt", zorder=2)
                    drew_intervals = True
            else:
                row = rows.get(condition, {})
                mean, sem = number(row.get("model_mean")), number(row.get("model_sem"))
                model_means.append(mean)
                if math.isfinite(mean) and math.isfinite(sem):
                    axes.errorbar([x], [mean], yerr=[sem], color=colour, linewidth=1.6, zorder=3)
        axes.plot(xs, model_means, color=colour, marker="s", markersize=7, zorder=3)
        r = [number(row.get("r")) for row in fits.rows
             if row.get("model") == model and row.get("experiment") == name]
        label = model + (f" (r = {r[0]:.2f})" if r and math.isfinite(r[0]) else "")
        handles.append(Line2D([], [], color=colour, marker="s", markersize=7))
        labels.append(label)
    legend_extras(handles, labels, drew_learners, drew_intervals,
                  [people_count(human[c]) for c in names], "means of {} simulated people")

    axes.axhline(50, color=GREY, linestyle=":", linewidth=1.5, zorder=0)
    axes.annotate("chance", xy=(1, 50), xycoords=("axes fraction", "data"), ha="right",
                  va="bottom", color=GREY)
    axes.set_ylim(min(45.0, math.floor(lowest / 5) * 5 - 2), 102)
    axis.dress(axes, experiment.get("varied") or "condition", style.size[0] * 0.6)
    axes.set_ylabel("percent correct")
    axes.set_title(text(experiment.get("title") or name, 60), loc="left")
    legend_panel(figure, figure.add_subplot(grid[1]), handles, labels)
    return figure


def legend_extras(handles, labels, learners, intervals, counts, interval):
    """The legend's grey entries for what was drawn: the simulated learners'
    dots and the predictive intervals."""
    if learners:
        handles.append(Line2D([], [], color=GREY, marker="o", linestyle="", markersize=4,
                              alpha=0.5))
        labels.append("simulated learners")
    if intervals:
        handles.append(Line2D([], [], color=GREY, linewidth=7, alpha=0.35,
                              solid_capstyle="butt"))
        counts = sorted(set(counts))
        people = str(counts[0]) if len(counts) == 1 else f"{counts[0]}-{counts[-1]}"
        labels.append("95% of " + interval.format(people))


def cohen_d(values):
    """Mean over sample SD, of the rows of a 2-D array (the paired d of
    differences); infinite where the values of a row are all alike."""
    means, sds = values.mean(axis=1), values.std(axis=1, ddof=1)
    alike = sds <= 1e-9 * np.abs(means)
    return np.where(alike, np.copysign(np.inf, means), means / np.where(alike, 1, sds))


def paired_d(values):
    return float(cohen_d(np.asarray([values], dtype=float))[0])


@styled
def preference_figure(experiment, conditions, learners, style=None):
    """Looking-time preferences: people's and each model's effect size (the
    paired Cohen's d; infants' d = t / sqrt(n)), the model's with the range
    (95%) of d over samples of as many simulated infants; and the simulated
    learners' advantages, one dot each, mean ± SEM."""
    name, mine, models, names, human = experiment_rows(experiment, conditions)
    if not models or not names:
        return message_figure(style, f"{name}: no conditions")
    figure = style.figure()
    grid = figure.add_gridspec(1, 3, width_ratios=[1.3, 1.6, 1.35])
    effect, advantages = figure.add_subplot(grid[0]), figure.add_subplot(grid[1])
    slots = len(models) + 1
    handles, labels, notes = [], [], []

    def d_of_people(row):
        if "human_d" in row:
            return number(row["human_d"])
        n = number(row.get("human_n"))
        return number(row.get("human_t")) / math.sqrt(n) if n >= 1 else math.nan

    shown = []
    drew_learners = drew_intervals = False
    for i, condition in enumerate(names):
        d = d_of_people(human[condition])
        x = i + (0 - (slots - 1) / 2) * 0.8 / slots
        if math.isfinite(d):
            effect.plot([x], [d], color=PEOPLE, marker="o", markersize=9, linestyle="", zorder=4)
            shown.append(d)
    handles.append(Line2D([], [], color=PEOPLE, marker="o", markersize=9, linestyle=""))
    labels.append("people: d = t / √n")
    column = "advantage" if learners.has("advantage") else None
    for m, model in enumerate(models):
        colour = COLOURS[m % len(COLOURS)]
        rows = {row["condition"]: row for row in mine.where(model=model)}
        for i, condition in enumerate(names):
            values = learner_values(learners, model, name, condition, column)
            finite = tables.finite(values)
            x = i + (m + 1 - (slots - 1) / 2) * 0.8 / slots
            d = number(rows.get(condition, {}).get("model_d"))
            if not math.isfinite(d) and len(finite) >= 2:
                d = paired_d(finite)
            if math.isfinite(d):
                effect.plot([x], [d], color=colour, marker="s", markersize=8, linestyle="",
                            zorder=3)
                shown.append(d)
                low, high = predictive_interval(finite, people_count(human[condition]),
                                                seed=104729 * m + i, statistic=cohen_d)
                if math.isfinite(low) and math.isfinite(high):
                    effect.plot([x, x], [low, high], color=colour, linewidth=7, alpha=0.35,
                                solid_capstyle="butt", zorder=2)
                    shown += [low, high]
                    drew_intervals = True
            elif not math.isnan(d):
                notes.append(f"{model}: d infinite (every learner alike)")
                effect.annotate("∞", xy=(x, 1), xycoords=("data", "axes fraction"),
                                ha="center", va="top", color=colour, fontsize=16)
            ax_x = i + (m - (len(models) - 1) / 2) * 0.8 / max(len(models), 1)
            if finite:
                jitter = np.random.default_rng(2000 * m + i).uniform(-0.25, 0.25, len(finite))
                step = 0.8 / max(len(models), 1)
                strip(advantages, list(ax_x + jitter * step), finite, colour)
                drew_learners = True
                mean, sem = tables.mean(finite), tables.sem(finite)
                advantages.errorbar([ax_x], [mean], yerr=[sem] if math.isfinite(sem) else None,
                                    color=colour, marker="s", markersize=8, zorder=3)
            if any(math.isinf(v) for v in values):
                notes.append(f"{model}: some foils never heard (cost +inf)")
        handles.append(Line2D([], [], color=colour, marker="s", markersize=8, linestyle=""))
        labels.append(model)
    legend_extras(handles, labels, drew_learners, drew_intervals,
                  [people_count(human[c]) for c in names], "d over {} simulated infants")
    for axes in (effect, advantages):
        axes.axhline(0, color=GREY, linewidth=1.2, zorder=0)
        axes.set_xticks(range(len(names)), [text(n, 14) for n in names])
        axes.set_xlim(-0.6, len(names) - 0.4)
    if shown:
        top = max(shown + [0.0])
        bottom = min(shown + [0.0])
        if max(abs(top), abs(bottom)) > 10:
            # Infants' d near 1 and a noiseless model's near 100 on one axis.
            effect.set_yscale("symlog", linthresh=1)
            effect.yaxis.set_major_formatter(FuncFormatter(lambda v, p: f"{v:g}"))
            effect.set_ylim(min(bottom * 1.5, -0.5), top * 1.5)
        else:
            pad = 0.08 * ((top - bottom) or 1)
            effect.set_ylim(bottom - pad, top + pad)
    symlog = effect.get_yscale() == "symlog"
    effect.set_ylabel("effect size d (foil over word)" + (", log above 1" if symlog else ""))
    effect.set_title("effect size", loc="left")
    advantages.set_ylabel("foil − word cost\n(bits; TP: minus its score)")
    advantages.set_title("learners", loc="left")
    figure.suptitle(text(experiment.get("title") or name, 70))
    legend_panel(figure, figure.add_subplot(grid[2]), handles, labels)
    if notes:
        figure.text(0.99, 0.01, text("; ".join(dict.fromkeys(notes)), 60), ha="right",
                    va="bottom", fontsize=9, color=GREY)
    return figure


def experiment_figures(folder, style=None, out=None):
    """Draws each experiment of a syllex-experiment folder as OUT/NAME.png and
    .svg (OUT the folder itself by default); returns the names drawn."""
    style = style or Style()
    experiments = tables.read_in(folder, "experiments.tsv")
    conditions = tables.read_in(folder, "conditions.tsv")
    learners = tables.read_in(folder, "learners.tsv")
    fits = tables.read_in(folder, "fit.tsv")
    drawn = []
    for experiment in experiments:
        name = experiment.get("experiment", "")
        if experiment.get("report") == "preference":
            figure = preference_figure(experiment, conditions, learners, style=style)
        else:
            figure = percent_figure(experiment, conditions, learners, fits, style=style)
        save(figure, out or folder, name)
        drawn.append(name)
    return drawn


# ---- The workflow's sweep.

def _mean_by(rows, keys, column):
    """{key tuple: mean of column} over rows, keys in their first order."""
    groups = {}
    for row in rows:
        groups.setdefault(tuple(row.get(k) for k in keys), []).append(number(row.get(column)))
    return {key: tables.mean(values) for key, values in groups.items()}


def _heat(axes, grid, norm, fmt):
    image = axes.imshow(grid, origin="lower", cmap="viridis", aspect="auto", norm=norm)
    for y in range(grid.shape[0]):
        for x in range(grid.shape[1]):
            value = grid[y, x]
            if math.isfinite(value):
                colour = "white" if norm(value) < 0.55 else "black"
                axes.text(x, y, fmt(value), ha="center", va="center", color=colour, fontsize=11)
    return image


@styled
def fscore_figure(runs, source, style=None):
    """Mean token F-score over memory x focus, and the references' beside it
    on the same fixed scale (0 to 1, so that seed noise stays one colour)."""
    rows = runs.where(source=source)
    if not any(math.isfinite(v) for v in rows.numbers("token_fscore")):
        return message_figure(style, f"{source}: no gold segmentation")
    learner = rows.where(model="learner")
    memories = sorted({int(number(r["memory"])) for r in learner})
    focuses = sorted({int(number(r["focus"])) for r in learner})
    means = _mean_by(learner, ("memory", "focus"), "token_fscore")
    grid = np.full((len(focuses), len(memories)), np.nan)
    for (memory, focus), value in means.items():
        grid[focuses.index(int(number(focus))), memories.index(int(number(memory)))] = value
    references = [r for r in rows if r.get("model") != "learner"]
    reference_means = _mean_by(references, ("model",), "token_fscore")
    norm = matplotlib.colors.Normalize(vmin=0, vmax=1)
    figure = style.figure()
    if reference_means:
        grid_spec = figure.add_gridspec(1, 2, width_ratios=[max(len(memories), 2), 1.3])
        axes, side = figure.add_subplot(grid_spec[0]), figure.add_subplot(grid_spec[1])
    else:
        axes, side = figure.add_subplot(), None
    image = _heat(axes, grid, norm, lambda v: f"{v:.3f}")
    axes.set_xticks(range(len(memories)), [str(m) for m in memories])
    axes.set_yticks(range(len(focuses)), [str(f) for f in focuses])
    axes.set_xlabel("memory (bits)")
    axes.set_ylabel("focus (bits)")
    learners = len(rows.distinct("learner"))
    title = f"{text(source)}: token F-score" + (f", mean of {learners} learners"
                                                if learners > 1 else "")
    if side is None:
        axes.set_title(title, loc="left")
    else:
        figure.suptitle(title)
        axes.set_title("learner")
        values = np.array([[v] for v in reference_means.values()])
        _heat(side, values[::-1], norm, lambda v: f"{v:.3f}")
        side.set_xticks([])
        side.set_yticks(range(len(values)), [text(k[0]) for k in reference_means][::-1])
        side.set_title("references")
    figure.colorbar(image, ax=[axes] if side is None else [axes, side], label="token F-score",
                    shrink=0.9)
    return figure


@styled
def curves_figure(source, curves, cell, style=None):
    """Each target's mean codelength over the ten blocks at one cell; curves
    is a list of Tables (target block value), one a learner."""
    curves = [table for table in curves if len(table)]
    if not curves:
        return message_figure(style, f"{source}: no target words")
    points = {}
    for table in curves:
        for row in table:
            points.setdefault(row["target"], {}).setdefault(int(number(row["block"])), []).append(
                number(row["value"]))
    figure = style.figure()
    grid = figure.add_gridspec(1, 2, width_ratios=[3.0, 1.0])
    axes = figure.add_subplot(grid[0])
    handles, labels = [], []
    for t, (target, blocks) in enumerate(points.items()):
        xs = sorted(blocks)
        line, = axes.plot(xs, [tables.mean(blocks[b]) for b in xs], marker="o", markersize=5,
                          color=COLOURS[t % len(COLOURS)],
                          linestyle=["-", "--", ":", "-."][(t // len(COLOURS)) % 4])
        handles.append(line)
        labels.append(target)
    axes.set_xlabel("block (tenth of the input)")
    axes.set_ylabel("codelength (bits)")
    axes.set_xticks(range(1, 11))
    memory, focus = cell
    title = f"{text(source)}: target codelengths, memory {memory}, focus {focus}"
    if len(curves) > 1:
        title += f", mean of {len(curves)} learners"
    axes.set_title(text(title, 55), loc="left")
    legend_panel(figure, figure.add_subplot(grid[1]), handles, labels)
    return figure


ITEM_COLUMNS = [("words_bits", "words"), ("part_words_bits", "part-words"),
                ("non_words_bits", "non-words")]


@styled
def items_figure(runs, source, style=None):
    """Mean bits of each class of test items per cell, ± SEM over learners."""
    rows = runs.where(source=source, model="learner")
    cells = list(dict.fromkeys((int(number(r["memory"])), int(number(r["focus"])))
                               for r in rows))
    columns = [(c, label) for c, label in ITEM_COLUMNS if runs.has(c)]
    figure = style.figure()
    grid = figure.add_gridspec(1, 2, width_ratios=[3.0, 1.0])
    axes = figure.add_subplot(grid[0])
    width = 0.8 / max(len(columns), 1)
    handles, labels = [], []
    for i, (column, label) in enumerate(columns):
        means, errors = [], []
        for memory, focus in cells:
            values = [number(r[column]) for r in rows
                      if int(number(r["memory"])) == memory and int(number(r["focus"])) == focus]
            means.append(tables.mean(values))
            error = tables.sem(values)
            errors.append(error if math.isfinite(error) else 0)
        bars = axes.bar([c + (i - (len(columns) - 1) / 2) * width for c in range(len(cells))],
                        means, width, yerr=errors, color=COLOURS[i % len(COLOURS)])
        handles.append(bars)
        labels.append(label)
    axes.set_xticks(range(len(cells)), [f"{m}/{f}" for m, f in cells])
    axes.set_xlabel("memory / focus (bits)")
    axes.set_ylabel("mean bits (± SEM)")
    axes.set_title(f"{text(source)}: test items, {len(rows.distinct('learner'))} learners",
                   loc="left")
    legend_panel(figure, figure.add_subplot(grid[1]), handles, labels)
    return figure


def sweep_figures(runs_path, folder, plan, style=None):
    """The sweep's figures: SOURCE_fscore, SOURCE_curves and, for a language,
    SOURCE_items. plan maps each source to {"curves": [curves.tsv of each
    learner at the curves cell], "cell": [memory, focus], "items": bool}."""
    style = style or Style()
    os.makedirs(folder, exist_ok=True)
    runs = tables.read(runs_path)
    for source, entry in plan.items():
        save(fscore_figure(runs, source, style=style), folder, f"{source}_fscore")
        curves = [tables.read(path) for path in entry["curves"]]
        save(curves_figure(source, curves, entry["cell"], style=style), folder,
             f"{source}_curves")
        if entry.get("items"):
            save(items_figure(runs, source, style=style), folder, f"{source}_items")


# ---- The workflow's fit.

GRID_ROWS = ["memory_sd", "focus_sd", "focus"]
# The measure drawn: the first of these the grid has. A log-likelihood is
# better higher; its colours span the best LIKELIHOOD_SPAN units below the
# best (a difference of 10 is already decisive), lower values the darkest.
GRID_VALUES = ("mean_log_likelihood", "mean_r")
LIKELIHOOD_SPAN = 100.0


@styled
def fit_grid_figure(grid, best, style=None, value=None):
    """A measure of each setting (its mean log-likelihood over the seed sets
    by default, else mean r, else the first numeric column the grid has
    beyond the settings) over memory (columns) and focus with the standard
    deviations (rows); the best setting framed in red, the best fixed setting
    and the best population dashed. A grid with a row per setting and seed
    set draws each setting once (its summary is the same on every row)."""
    value = value or next((c for c in GRID_VALUES if grid.has(c)), None)
    if value is None:
        settings = set(GRID_ROWS + ["memory", "seconds", "seed_set", "seed", "parameters"])
        value = next((c for c in grid.header if c not in settings
                      and any(math.isfinite(v) for v in grid.numbers(c))), None)
    if value is None or not len(grid):
        return message_figure(style, "the grid holds no measure to draw")
    rows = sorted({tuple(number(r.get(k)) for k in GRID_ROWS) for r in grid})
    memories = sorted({number(r.get("memory")) for r in grid})
    values = np.full((len(rows), len(memories)), np.nan)
    for r in grid:
        values[rows.index(tuple(number(r.get(k)) for k in GRID_ROWS)),
               memories.index(number(r.get("memory")))] = number(r.get(value))
    settings = int(np.sum(np.isfinite(values))) if len(grid) else 0
    finite = values[np.isfinite(values)]
    low, high = (finite.min(), finite.max()) if finite.size else (0, 1)
    likelihood = "log_likelihood" in value
    label = value.replace("_", " ")
    if likelihood and high - low > LIKELIHOOD_SPAN:
        low = high - LIKELIHOOD_SPAN
        label += f" (darkest: {LIKELIHOOD_SPAN:g} or more below the best)"
    norm = matplotlib.colors.Normalize(vmin=low, vmax=high if high > low else low + 1, clip=True)
    height = max(style.size[1], 1.6 + 0.32 * len(rows))
    figure = style.figure((style.size[0], height))
    axes = figure.add_subplot()
    image = axes.imshow(values, cmap="viridis", norm=norm, aspect="auto")
    digits = 0 if likelihood else 2
    for y in range(len(rows)):
        for x in range(len(memories)):
            if math.isfinite(values[y, x]):
                axes.text(x, y, f"{values[y, x]:.{digits}f}", ha="center", va="center",
                          fontsize=9, color="white" if norm(values[y, x]) < 0.5 else "black")
    frames = {"overall": dict(edgecolor="red", linewidth=2.8, linestyle="-"),
              "fixed": dict(edgecolor="#E69F00", linewidth=2.2, linestyle="--"),
              "population": dict(edgecolor="#E69F00", linewidth=2.2, linestyle="--")}
    for chosen in best:
        style_of = frames.get(chosen.get("kind"))
        key = tuple(number(chosen.get(k)) for k in GRID_ROWS)
        memory = number(chosen.get("memory"))
        if style_of and key in rows and memory in memories:
            axes.add_patch(matplotlib.patches.Rectangle(
                (memories.index(memory) - 0.5, rows.index(key) - 0.5), 1, 1, fill=False,
                **style_of))
    axes.set_xticks(range(len(memories)), [f"{m:g}" for m in memories])
    axes.set_yticks(range(len(rows)), [f"sd {ms:g}/{fs:g}, focus {f:g}" for ms, fs, f in rows],
                    fontsize=10)
    axes.set_xlabel("memory mean (bits)")
    axes.set_ylabel("sd of memory/focus, focus mean")
    axes.set_title(text(f"{label.split(' (')[0]} over {settings} settings (best framed in red; "
                        "best fixed and population dashed)", 60), loc="left", fontsize=12)
    figure.colorbar(image, ax=axes, label=text(label, 40), shrink=0.8)
    return figure


# ---- The demo.

@styled
def demo_figure(items, curves, style=None):
    """The bits of every test item by class (line: the class's mean), and the
    target words' codelength over the ten tenths of the input."""
    figure = style.figure()
    left, right = figure.subplots(1, 2)
    classes = [c for c in items.distinct("class") if c]
    for x, label in enumerate(classes):
        bits = tables.finite([number(r.get("bits")) for r in items if r.get("class") == label])
        if not bits:
            continue
        # Items share a value often: spread them sideways to show each.
        spread = [x + 0.25 * ((i % 9) - 4) / 4 for i in range(len(bits))]
        left.scatter(spread, bits, s=22, alpha=0.6, color=COLOURS[x % len(COLOURS)])
        mean = sum(bits) / len(bits)
        left.hlines(mean, x - 0.35, x + 0.35, color="black")
        left.annotate(f"{mean:.2f}", (x + 0.37, mean), va="center", fontsize=11)
    left.set_xticks(range(len(classes)), [text(f"{c}s") for c in classes])
    left.set_xlim(-0.6, len(classes) - 0.2)
    left.set_ylim(bottom=0)
    left.set_ylabel("bits after learning")
    left.set_title("test items (line: class mean)", loc="left")
    targets = curves.distinct("target")
    for t, target in enumerate(targets):
        points = [(int(number(r["block"])), number(r["value"])) for r in curves
                  if r["target"] == target]
        right.plot([b for b, _ in points], [v for _, v in points], marker="o", markersize=5,
                   label=text(target), color=COLOURS[t % len(COLOURS)])
    right.set_xticks(range(1, 11))
    right.set_xlabel("block (tenth of the input)")
    right.set_ylabel("codelength (bits)")
    right.set_title("target words", loc="left")
    if targets:
        right.legend(frameon=False)
    return figure


# ---- Command line.

def size_of(value):
    try:
        return tuple(float(x) for x in value.split(","))
    except ValueError:
        raise argparse.ArgumentTypeError(f"expected W,H in inches, not {value!r}") from None


def main(argv=None):
    parser = argparse.ArgumentParser(prog="figures.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=["experiment", "sweep", "fit", "demo"])
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--figure-size", type=size_of, metavar="W,H",
                        help=f"inches (default {SIZE[0]:g},{SIZE[1]:g})")
    parser.add_argument("--dpi", type=float, help=f"dots an inch (default {DPI})")
    args = parser.parse_args(argv)
    counts = {"experiment": 1, "sweep": 3, "fit": 3, "demo": 3}
    if len(args.paths) != counts[args.what]:
        parser.error(f"{args.what} takes {counts[args.what]} paths")
    try:
        style = Style(args.figure_size, args.dpi)
    except ValueError as error:
        parser.error(str(error))
    if args.what == "experiment":
        experiment_figures(args.paths[0], style)
    elif args.what == "sweep":
        runs, folder, plan = args.paths
        sweep_figures(runs, folder, json.loads(plan), style)
    elif args.what == "fit":
        grid, best, folder = args.paths
        os.makedirs(folder, exist_ok=True)
        save(fit_grid_figure(tables.read(grid), tables.read(best), style=style), folder, "grid")
    else:
        items, curves, png = args.paths
        if args.figure_size is None:
            style = Style((11, 4.5), args.dpi)
        figure = demo_figure(tables.read(items), tables.read(curves), style=style)
        atomic.write(png, render(figure, os.path.splitext(png)[1].lstrip(".") or "png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
