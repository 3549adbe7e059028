"""One page for a run: report.html, self-contained (no network: its figures
are embedded as data URIs, its style inline, and its security policy lets
it fetch nothing), for a syllex-experiment folder and for the workflow's
sweep and fit.

Usage (syllex-experiment runs it; python3 -m syllex.report alike):
  report.py experiment DIR [--run RUN_JSON] [--output HTML]

The page holds what was run, the tables rounded for reading (3 significant
digits; the TSVs beside it hold every number exact, and each rounded cell
keeps the exact text in its data-exact attribute), each figure, and links
to the files. Tables are read by their headers: a column or a table that is
absent is left out, and tables the page does not know are shown as they are.

Only the standard library.
"""
import argparse
import base64
import html
import json
import math
import os
import re
import sys

if __package__:
    from . import atomic, tables
else:  # run as a script, or imported from the package's folder
    import atomic
    import tables

DIGITS = 3
# Tables shown in full up to this many rows; longer ones are linked only.
MAX_ROWS = 300
INTEGER = re.compile(r"[-+]?\d+")
STYLE = """
body { font-family: sans-serif; margin: 2em auto; max-width: 72em; padding: 0 1em;
       color: #222; line-height: 1.4; }
h1 { font-size: 1.6em; } h2 { font-size: 1.3em; margin-top: 2em;
     border-bottom: 1px solid #ccc; } h3 { font-size: 1.1em; margin-top: 1.5em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; font-size: 0.9em; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
th { background: #f2f2f2; } td.number { text-align: right; font-variant-numeric: tabular-nums; }
caption { caption-side: top; text-align: left; font-weight: bold; padding: 0.3em 0; }
div.wide { overflow-x: auto; }
img.figure { max-width: 100%; height: auto; border: 1px solid #eee; }
code { background: #f5f5f5; padding: 0.1em 0.3em; word-break: break-all; }
dl { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }
dt { font-weight: bold; } dd { margin: 0; } .note { color: #666; font-size: 0.9em; }
"""
# Nothing may be fetched: figures are data URIs and the style is inline.
POLICY = "default-src 'none'; img-src data:; style-src 'unsafe-inline'"


def escape(value):
    """Text for HTML; bytes that are not UTF-8 (in a table, or surrogate
    escapes from the library's JSON) show as U+FFFD."""
    if isinstance(value, bytes):
        value = value.decode("utf-8", errors="replace")
    value = str(value)
    try:
        value = value.encode("utf-8", "surrogateescape").decode("utf-8", "replace")
    except UnicodeEncodeError:
        value = value.encode("utf-8", "replace").decode("utf-8")
    return html.escape(value)


def rounded(field, digits=DIGITS):
    """A number as read: digits significant digits, without an exponent
    between 1e-4 and 1e9; a whole number as it is; NA, inf and text as they
    are."""
    if INTEGER.fullmatch(field or ""):
        return field
    x = tables.number(field)
    if not math.isfinite(x):
        return field
    if x == 0:
        return "0"
    text = f"{x:.{digits}g}"
    if "e" in text and 1e-4 <= abs(x) < 1e9:
        value = float(text)
        places = max(0, digits - 1 - math.floor(math.log10(abs(value))))
        text = f"{value:.{places}f}"
    return text


def is_number(field):
    return field in ("NA", "inf", "-inf", "nan") or not math.isnan(tables.number(field))


def numeric_columns(table):
    return {c for c in table.header
            if table.rows and all(is_number(row.get(c, "")) for row in table.rows)
            and any(row.get(c) not in ("NA", "") for row in table.rows)}


def table_html(table, caption=None, drop=(), max_rows=MAX_ROWS, link=None):
    """An HTML table of a Table, numbers rounded; each rounded cell keeps its
    exact text in data-exact. A table longer than max_rows is linked only."""
    columns = [c for c in table.header if c not in drop]
    if not columns:
        return ""
    if len(table) > max_rows:
        where = f' (<a href="{escape(link)}">{escape(link)}</a>)' if link else ""
        return f'<p class="note">{len(table)} rows, too many to show here{where}.</p>\n'
    numbers = numeric_columns(table)
    source = f' data-source="{escape(os.path.basename(table.path))}"' if table.path else ""
    lines = [f'<div class="wide"><table{source}>']
    if caption:
        lines.append(f"<caption>{caption}</caption>")
    lines.append("<tr>" + "".join(f"<th>{escape(c)}</th>" for c in columns) + "</tr>")
    for row in table.rows:
        cells = []
        for c in columns:
            field = row.get(c, "")
            if c in numbers:
                cells.append(f'<td class="number" data-exact="{escape(field)}">'
                             f"{escape(rounded(field))}</td>")
            else:
                cells.append(f"<td>{escape(field)}</td>")
        lines.append("<tr>" + "".join(cells) + "</tr>")
    lines.append("</table></div>")
    return "\n".join(lines) + "\n"


def figure_html(folder, stem, alt):
    """The figure STEM.svg (or .png) of the folder as an embedded image, with
    links to its files; "" when there is none."""
    for extension, kind in (("svg", "image/svg+xml"), ("png", "image/png")):
        path = os.path.join(folder, f"{stem}.{extension}")
        if os.path.isfile(path):
            with open(path, "rb") as handle:
                data = base64.b64encode(handle.read()).decode("ascii")
            files = " ".join(f'<a href="{escape(stem)}.{e}">{escape(stem)}.{e}</a>'
                             for e in ("png", "svg")
                             if os.path.isfile(os.path.join(folder, f"{stem}.{e}")))
            return (f'<figure><img class="figure" alt="{escape(alt)}" '
                    f'src="data:{kind};base64,{data}">'
                    f'<figcaption class="note">{files}</figcaption></figure>\n')
    return ""


def definitions_html(items):
    return "<dl>\n" + "".join(f"<dt>{escape(k)}</dt><dd>{v}</dd>\n" for k, v in items) + "</dl>\n"


def page(title, body, subtitle=""):
    sub = f'<p class="note">{escape(subtitle)}</p>\n' if subtitle else ""
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f'<meta http-equiv="Content-Security-Policy" content="{POLICY}">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            f"<title>{escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n"
            f"<h1>{escape(title)}</h1>\n{sub}{body}"
            '<p class="note">Numbers are rounded to 3 significant digits for reading; the '
            "TSV files hold them exact.</p>\n</body>\n</html>\n")


def files_html(folder, names):
    present = [n for n in names if os.path.exists(os.path.join(folder, n))]
    if not present:
        return ""
    return ("<ul>\n" + "".join(f'<li><a href="{escape(n)}">{escape(n)}</a></li>\n'
                               for n in present) + "</ul>\n")


# ---- syllex-experiment's folder.

EXPERIMENT_TABLES = ["comparison.tsv", "fit.tsv", "conditions.tsv", "learners.tsv",
                     "experiments.tsv"]


def run_html(run):
    """What was run, from the command's run.json."""
    if not run:
        return ""
    items = []
    if run.get("command"):
        items.append(("command", f"<code>{escape(run['command'])}</code>"))
    for key, label in (("version", "version"), ("time", "time")):
        if run.get(key):
            items.append((label, escape(run[key])))
    battery = run.get("battery", {})
    if battery:
        seed, learners = battery.get("seed"), battery.get("learners")
        conditions = battery.get("conditions")
        if seed is not None and learners is not None:
            seeds = f"first seed {seed}; learner i of the c-th condition has seed {seed} + c × " \
                    f"{learners} + i"
            if conditions:
                last = int(seed) + int(conditions) * int(learners) - 1
                seeds += f" (seeds {seed} to {last})"
            items.append(("learners", f"{escape(learners)} a condition"))
            items.append(("seeds", escape(seeds)))
        for key, label in (("trials", "trials"), ("bootstrap", "bootstrap resamples"),
                           ("threads", "threads"), ("keep", "kept streams")):
            if key in battery:
                items.append((label, escape(battery[key])))
    return definitions_html(items)


def models_html(run, conditions):
    models = run.get("models") if run else None
    if models:
        columns = list(dict.fromkeys(k for m in models for k in m))
        rows = [{c: str(m.get(c, "")) for c in columns} for m in models]
        return table_html(tables.Table(columns, rows))
    names = conditions.distinct("model") if conditions.has("model") else []
    return "<ul>\n" + "".join(f"<li>{escape(n)}</li>\n" for n in names) + "</ul>\n"


def sources_html(run, experiments):
    definitions = run.get("definitions") if run else None
    if definitions:
        columns = [c for c in ("name", "file", "experiments", "citation")
                   if any(c in d for d in definitions)]
        rows = [{c: (" ".join(d[c]) if isinstance(d.get(c), list) else str(d.get(c, "")))
                 for c in columns} for d in definitions]
        return table_html(tables.Table(columns, rows))
    return table_html(experiments, drop=("title", "varied"))


def experiment_page(folder, run=None):
    """The page of a syllex-experiment folder (its tables and figures)."""
    read = {name: tables.read_in(folder, name) for name in EXPERIMENT_TABLES}
    experiments, conditions = read["experiments.tsv"], read["conditions.tsv"]
    names = [e.get("experiment", "") for e in experiments]
    title = "syllex-experiment: " + (", ".join(names) if names else "no experiment")
    body = ["<h2>What was run</h2>\n", run_html(run or {}),
            "<h3>Definitions</h3>\n", sources_html(run, experiments),
            "<h3>Models</h3>\n", models_html(run, conditions)]
    if len(read["comparison.tsv"]):
        body += ["<h2>Comparison</h2>\n", table_html(read["comparison.tsv"])]
    if len(read["fit.tsv"]):
        body += ["<h2>Fit</h2>\n", table_html(read["fit.tsv"])]
    body.append("<h2>Experiments</h2>\n")
    for experiment in experiments:
        name = experiment.get("experiment", "")
        body.append(f'<h3 id="{escape(name)}">{escape(experiment.get("title") or name)}</h3>\n')
        about = [(k, escape(experiment[k])) for k in ("citation", "human_source", "varied",
                                                       "report", "file")
                 if experiment.get(k)]
        body.append(definitions_html(about))
        figure = figure_html(folder, name, experiment.get("title") or name)
        body.append(figure or '<p class="note">No figure drawn.</p>\n')
        mine = conditions.where(experiment=name) if conditions.has("experiment") else conditions
        body.append(table_html(mine, drop=("experiment",)))
    known = set(EXPERIMENT_TABLES)
    others = sorted(n for n in os.listdir(folder) if n.endswith(".tsv") and n not in known)
    for name in others:
        body += [f"<h2>{escape(name)}</h2>\n",
                 table_html(tables.read_in(folder, name), link=name)]
    figures = [f"{n}.{e}" for n in names for e in ("png", "svg")]
    body += ["<h2>Files</h2>\n",
             files_html(folder, EXPERIMENT_TABLES + others + figures)]
    subtitle = " · ".join(str(run[k]) for k in ("version", "time") if run and run.get(k))
    return page(title, "".join(body), subtitle)


# ---- The workflow's sweep and fit.

def sweep_page(results, config, plots):
    """The page of a sweep: its configuration, runs.tsv summarised (the mean
    of each score over a source's learners, by model and cell), the plots."""
    runs = tables.read(os.path.join(results, "runs.tsv"))
    keys = [c for c in ("source", "model", "memory", "focus") if runs.has(c)]
    measures = [c for c in runs.header
                if c.endswith("_fscore") or c.endswith("_bits") or c == "lexicon_size"]
    groups = {}
    for row in runs:
        groups.setdefault(tuple(row.get(k) for k in keys), []).append(row)
    summary_rows = []
    for key, rows in groups.items():
        row = dict(zip(keys, key))
        row["learners"] = str(len(rows))
        for c in measures:
            value = tables.mean([tables.number(r.get(c)) for r in rows])
            row[c] = "NA" if math.isnan(value) else repr(value)
        summary_rows.append(row)
    summary = tables.Table(keys + ["learners"] + measures, summary_rows)
    body = ["<h2>What was run</h2>\n", config_html(config),
            "<h2>Runs</h2>\n",
            '<p class="note">The mean over a source\'s learners of each score, by model and '
            'cell; every run is a row of <a href="runs.tsv">runs.tsv</a>.</p>\n',
            table_html(summary)]
    body.append("<h2>Plots</h2>\n")
    for stem in plots:
        body.append(figure_html(os.path.join(results, "plots"), stem, stem)
                    .replace('href="', 'href="plots/'))
    body += ["<h2>Files</h2>\n", files_html(results, ["runs.tsv"])]
    return page("syllex sweep: " + os.path.basename(os.path.normpath(results)), "".join(body))


def fit_page(results, config, ranked_by=None):
    """The page of a fit: its configuration, the best settings, the grid
    (best first when ranked_by names its measure), its plot and the
    comparison's own page."""
    grid = tables.read(os.path.join(results, "grid.tsv"))
    best = tables.read(os.path.join(results, "best.tsv"))
    if ranked_by and grid.has(ranked_by):
        grid.rows.sort(key=lambda r: -tables.number(r.get(ranked_by))
                       if math.isfinite(tables.number(r.get(ranked_by))) else math.inf)
    body = ["<h2>What was run</h2>\n", config_html(config),
            "<h2>Best settings</h2>\n", table_html(best),
            "<h2>Grid</h2>\n", figure_html(os.path.join(results, "plots"), "grid", "the grid")
            .replace('href="', 'href="plots/'),
            table_html(grid, link="grid.tsv")]
    comparison = os.path.join(results, "comparison")
    if os.path.isdir(comparison):
        body += ["<h2>Comparison</h2>\n",
                 '<p>The best settings beside the default and the references: '
                 '<a href="comparison/report.html">comparison/report.html</a>.</p>\n',
                 table_html(tables.read(os.path.join(comparison, "comparison.tsv")))]
    body += ["<h2>Files</h2>\n", files_html(results, ["grid.tsv", "best.tsv", "models.yaml"])]
    return page("syllex fit: " + os.path.basename(os.path.normpath(results)), "".join(body))


def config_html(config):
    return f"<pre>{escape(json.dumps(config, indent=2, sort_keys=False, default=str))}</pre>\n"


def main(argv=None):
    parser = argparse.ArgumentParser(prog="report.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("what", choices=["experiment"])
    parser.add_argument("folder")
    parser.add_argument("--run", help="the run's description (JSON) syllex-experiment writes")
    parser.add_argument("--output", help="default FOLDER/report.html")
    args = parser.parse_args(argv)
    run = None
    if args.run:
        with open(args.run, encoding="utf-8", errors="replace") as handle:
            run = json.load(handle)
    text = experiment_page(args.folder, run)
    atomic.write(args.output or os.path.join(args.folder, "report.html"), text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
