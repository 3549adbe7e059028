"""The fit end to end on a tiny grid, and the helpers its rules share.

Run with /usr/bin/python3 -m pytest tests/workflow; SYLLEX_BIN names the
folder of the syllex commands (CTest sets it to the build folder).
"""
import json
import math
import os
import shutil
import subprocess
import sys

import pytest
import yaml

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
WORKFLOW = os.path.join(ROOT, "workflow")
sys.path.insert(0, os.path.join(WORKFLOW, "scripts"))
import checks  # noqa: E402
import fit_gather  # noqa: E402
import fit_workflow as f  # noqa: E402

BIN = os.environ.get("SYLLEX_BIN", os.path.join(ROOT, "build"))
FRANK = os.path.join(ROOT, "experiments", "frank2010.yaml")
ASLIN = os.path.join(ROOT, "experiments", "aslin1998.yaml")


def test_settings_are_the_grid_dealt_out_in_turn_on_every_seed_set():
    config = f.normalize({"definitions": ["d.yaml"], "settings_per_job": 2,
                          "grid": {"memory": [60, 80.5], "focus": [25], "memory_sd": [0, 20]}})
    assert config["settings"] == [(60, 25, 0, 0), (60, 25, 20, 0), (80.5, 25, 0, 0),
                                  (80.5, 25, 20, 0)]
    assert f.batches(config) == ["part1of2-set1", "part1of2-set2", "part2of2-set1",
                                 "part2of2-set2"]
    assert f.batch_settings(config, "part1of2-set2") == [(60, 25, 0, 0), (80.5, 25, 0, 0)]
    assert f.parse_batch("part2of2-set1") == (2, 2, 1)
    assert f.setting_name((80.5, 25, 20, 0)) == "m80.5_f25_ms20_fs0"
    assert f.parse_setting("m80.5_f25_ms20_fs0") == (80.5, 25, 20, 0)
    assert f.setting_options((80.5, 25, 20, 0)) == ["--memory", "80.5", "--focus", "25",
                                                    "--memory-sd", "20", "--focus-sd", "0"]
    # Memory and memory_sd vary: one capacity searched for a fixed setting, two
    # for a population.
    assert config["searched"] == {"fixed": 1, "population": 2}
    assert (config["seed_sets"], config["seed"]) == (2, 1)
    assert config["compare"] == {"definitions": ["d.yaml"], "default": (150, 25),
                                 "peers": f.PEERS, "tp": [], "learners": 100}
    assert f.setting_model((80.5, 25, 20, 0), "x", 2) == {
        "label": "x", "memory": 80.5, "focus": 25, "memory_sd": 20, "focus_sd": 0,
        "searched_parameters": 2}
    assert yaml.safe_load(f.models_yaml(f.PEERS + [{"label": 'a "b"', "memory": 1}])) == {
        "models": f.PEERS + [{"label": 'a "b"', "memory": 1}]}


@pytest.mark.parametrize("config, message", [
    ({}, "definitions: name at least one"),
    ({"definitions": ["d"], "grids": {}}, "unknown key 'grids'"),
    ({"definitions": ["d"], "grid": {"memori": [1]}}, "grid: unknown key 'memori'"),
    ({"definitions": ["d"], "grid": {"memory": [0.5]}}, "memory: 0.5 is below 1"),
    ({"definitions": ["d"], "grid": {"focus_sd": [-1]}}, "focus_sd: -1 is below 0"),
    ({"definitions": ["d"], "grid": {"memory": []}}, "memory: no value"),
    ({"definitions": ["d"], "grid": {"memory": [80, 80]}}, "listed twice"),
    ({"definitions": ["d"], "grid": {"memory": [80, 80.0]}}, "80 is listed twice"),
    # Values that cannot be named back in a folder's name, or that are not numbers.
    ({"definitions": ["d"], "grid": {"memory": [True]}}, "True is not a number"),
    ({"definitions": ["d"], "grid": {"memory": [float("nan")]}}, "not a finite number"),
    ({"definitions": ["d"], "grid": {"memory": ["inf"]}}, "not a finite number"),
    ({"definitions": ["d"], "grid": {"memory": [1e20]}}, "cannot be named"),
    ({"definitions": ["d"], "grid": {"focus_sd": [1e-7]}}, "cannot be named"),
    # Every section's keys, the comparison's default too.
    ({"definitions": ["d"], "compare": {"default": {"memroy": 120}}},
     r"compare: default: unknown key 'memroy' \(did you mean 'memory'\?\)"),
    ({"definitions": ["d"], "compare": {"default": {"memory": 0}}}, "memory: 0 is below 1"),
    ({"definitions": ["d"], "figures": {"dpi": 0}}, "figures: dpi must lie"),
    ({"definitions": ["d"], "grid": {"memory": list(range(1, 101)), "focus": list(range(1, 101)),
                                     "memory_sd": [0, 1]}},
     r"^the grid makes 20000 settings, more than max_settings \(10000\); set "
     r"max_settings: 20000 in the configuration to run it anyway$"),
    ({"definitions": ["d"], "learners": 0}, "learners must be a whole number of at least 1, not 0"),
    ({"definitions": ["d"], "threads": 1.5}, "threads must be a whole number"),
    ({"definitions": ["d"], "compare": {"tp": ["ltp"]}}, "'ltp' is not ftp"),
    ({"definitions": ["d"], "compare": {"models": []}}, "compare: unknown key 'models'"),
    # A likelihood judged on one draw of learners has no spread to show.
    ({"definitions": ["d"], "seed_sets": 1}, "seed_sets must be a whole number of at least 2"),
    ({"definitions": ["d"], "compare": {"peers": {"model": "parser"}}},
     "compare: peers: expected a list of models"),
    ({"definitions": ["d"], "compare": {"peers": [{"model": "tp"}, "parser"]}},
     "compare: peers: model 2: expected a mapping"),
    ({"definitions": ["d"], "compare": {"peers": [{"model": "tp", "measure": ["ftp"]}]}},
     "compare: peers: model 1: measure: expected a number or a name"),
])
def test_refuses_broken_configurations(config, message):
    with pytest.raises(checks.ConfigError, match=message):
        f.normalize(config)


def test_grid_values_name_themselves():
    config = f.normalize({"definitions": ["d"], "grid": {"memory": [150, 150.0000001, 1234567]},
                          "max_settings": 3})
    names = [f.setting_name(s) for s in config["settings"]]
    assert names == ["m150_f25_ms0_fs0", "m150.0000001_f25_ms0_fs0", "m1234567_f25_ms0_fs0"]
    assert [f.parse_setting(n) for n in names] == config["settings"]


PART_COLUMNS = ["memory", "focus", "memory_sd", "focus_sd", "parameters", "seed_set", "seed",
                "log_likelihood", "aic", "bic", "held_out", "tau", "epsilon", "tau_at_bound",
                "E_r", "E_rmse", "mean_r", "mean_rmse", "seconds"]


def part(path, rows):
    """A job's rows: (memory, memory_sd, seed set, lnL, held out) each."""
    lines = ["\t".join(PART_COLUMNS)]
    for memory, memory_sd, seed_set, lnl, held in rows:
        k = 4 if memory_sd else 3
        values = [memory, 25, memory_sd, 0, k, seed_set, 1 + 57 * (seed_set - 1), lnl,
                  2 * k - 2 * lnl, 0, held, 1, 0, "false", 0.5, 20, 0.5, 20, 1]
        lines.append("\t".join(str(v) for v in values))
    path.write_text("\n".join(lines) + "\n")
    return str(path)


def test_the_best_has_the_highest_mean_log_likelihood(tmp_path):
    # 60 and 80 tie on the mean log-likelihood (-100 and -102 against -101
    # twice): the higher held-out wins; 70 ties on both with 60 and comes
    # later in the grid. The populations: 60/20 has the best single draw
    # (-90) but the worse mean; 80/20 is judged by its mean.
    parts = [part(tmp_path / "a.tsv", [(80, 0, 1, -101, -110), (60, 0, 2, -102, -104.5),
                                       (60, 20, 1, -90, -95), (80, 20, 1, -99, -99),
                                       (70, 0, 1, -100, -104.5)]),
             part(tmp_path / "b.tsv", [(80, 0, 2, -101, -110), (60, 0, 1, -100, -104.5),
                                       (60, 20, 2, -130, "-inf"), (80, 20, 2, -99, -99),
                                       (70, 0, 2, -102, -104.5)])]
    grid, best, models = (str(tmp_path / n) for n in ("grid.tsv", "best.tsv", "m.yaml"))
    plan = {"default": [150, 25], "peers": [{"model": "parser"}], "tp": ["mi"],
            "searched": {"fixed": 1, "population": 2}}
    fit_gather.main(grid, best, models, json.dumps(plan), *parts)
    lines = open(grid).read().splitlines()
    header = lines[0].split("\t")
    assert header[:10] == ["memory", "focus", "memory_sd", "focus_sd", "parameters",
                           "mean_log_likelihood", "sd_log_likelihood", "mean_aic", "mean_bic",
                           "mean_held_out"]
    assert header[10:] == PART_COLUMNS[5:]
    rows = [dict(zip(header, line.split("\t"))) for line in lines[1:]]
    assert [(r["memory"], r["memory_sd"], r["seed_set"]) for r in rows] == [
        ("60", "0", "1"), ("60", "0", "2"), ("60", "20", "1"), ("60", "20", "2"),
        ("70", "0", "1"), ("70", "0", "2"), ("80", "0", "1"), ("80", "0", "2"),
        ("80", "20", "1"), ("80", "20", "2")]
    summary = {(r["memory"], r["memory_sd"]): (r["mean_log_likelihood"], r["sd_log_likelihood"],
                                               r["mean_aic"], r["mean_held_out"]) for r in rows}
    assert summary == {("60", "0"): ("-101.0", repr(2 ** 0.5), "208.0", "-104.5"),
                       ("60", "20"): ("-110.0", repr(800 ** 0.5), "228.0", "-inf"),
                       ("70", "0"): ("-101.0", repr(2 ** 0.5), "208.0", "-104.5"),
                       ("80", "0"): ("-101.0", "0.0", "208.0", "-110.0"),
                       ("80", "20"): ("-99.0", "0.0", "206.0", "-99.0")}
    chosen = [l.split("\t") for l in open(best).read().splitlines()]
    assert chosen[0] == ["kind", "memory", "focus", "memory_sd", "focus_sd", "parameters",
                         "mean_log_likelihood", "sd_log_likelihood", "mean_aic", "mean_bic",
                         "mean_held_out", "mean_r", "mean_rmse"]
    assert [c[:4] + c[5:7] for c in chosen[1:]] == [
        ["overall", "80", "25", "20", "4", "-99.0"], ["fixed", "60", "25", "0", "3", "-101.0"],
        ["population", "80", "25", "20", "4", "-99.0"]]
    assert yaml.safe_load(open(models).read()) == {"models": [
        {"label": "default m=150 f=25", "memory": 150, "focus": 25},
        {"label": "best fixed m=60 f=25", "memory": 60, "focus": 25, "searched_parameters": 1},
        {"label": "best population m=80 sd=20 f=25 sd=0", "memory": 80, "focus": 25,
         "memory_sd": 20, "focus_sd": 0, "searched_parameters": 2},
        {"model": "parser"}, {"model": "tp", "measure": "mi"}]}


needs_tools = pytest.mark.skipif(
    shutil.which("snakemake") is None
    or not os.path.exists(os.path.join(BIN, "syllex-experiment")),
    reason="snakemake or syllex-experiment is missing")


def fit(folder, *extra):
    (folder / "c.yaml").write_text(f"""
bin: {os.path.abspath(BIN)}
results: out
definitions: [{FRANK}]
learners: 3
bootstrap: 20
grid: {{memory: [80, 120], focus: [25], memory_sd: [0, 20]}}
settings_per_job: 3
compare: {{definitions: [{FRANK}, {ASLIN}], tp: [ftp], learners: 2}}
""")
    return subprocess.run(["snakemake", "-s", os.path.join(WORKFLOW, "fit.smk"), "--cores", "2",
                           "--configfile", "c.yaml", *extra], cwd=folder, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=dict(os.environ, MPLBACKEND="Agg"))


def table(path):
    lines = path.read_text().splitlines()
    return [dict(zip(lines[0].split("\t"), line.split("\t"))) for line in lines[1:]]


def run(*command, cwd=None):
    return subprocess.run([str(c) for c in command], check=True, cwd=cwd, text=True,
                          stdout=subprocess.PIPE).stdout


@needs_tools
def test_a_tiny_fit_runs_picks_compares_and_reruns_nothing(tmp_path):
    done = fit(tmp_path)
    assert done.returncode == 0, done.stdout
    out = tmp_path / "out"
    # 19 conditions of 3 learners: the seed sets and the comparison's (20
    # conditions of 2) never share a seed.
    assert (out / "seeds.tsv").read_text() == (
        "run\tseed\tlearners\tconditions\tlast_seed\n"
        "set1\t1\t3\t19\t57\nset2\t58\t3\t19\t114\ncompare\t115\t2\t20\t154\n")
    grid = table(out / "grid.tsv")
    assert [(r["memory"], r["memory_sd"], r["seed_set"], r["seed"], r["parameters"])
            for r in grid] == [
        ("80", "0", "1", "1", "3"), ("80", "0", "2", "58", "3"),
        ("80", "20", "1", "1", "4"), ("80", "20", "2", "58", "4"),
        ("120", "0", "1", "1", "3"), ("120", "0", "2", "58", "3"),
        ("120", "20", "1", "1", "4"), ("120", "20", "2", "58", "4")]
    # A row is what syllex-experiment says of its setting alone, on its seed
    # set, with its searched capacities; and every log-likelihood there is
    # recomputed from the learners' accuracies and the participant table.
    row = grid[7]
    run(os.path.join(BIN, "syllex-experiment"), FRANK, "--memory", "120", "--memory-sd", "20",
        "--searched-parameters", "2", "--learners", "3", "--seed", row["seed"],
        "--bootstrap", "1", "--no-figures", "--no-report", "-q", "-o", tmp_path / "direct")
    joint = next(r for r in table(tmp_path / "direct" / "fit.tsv")
                 if r["kind"] != "reference" and r["experiment"] == "*")
    for column in ("log_likelihood", "aic", "bic", "held_out", "tau", "epsilon", "tau_at_bound"):
        assert row[column] == joint[column], column
    direct = table(tmp_path / "direct" / "comparison.tsv")[0]
    assert (row["mean_r"], row["frank2010_E2_rmse"]) == (direct["mean_r"],
                                                         direct["frank2010_E2_rmse"])
    checked = run("/usr/bin/python3", os.path.join(ROOT, "tools", "recompute_likelihood.py"),
                  tmp_path / "direct", os.path.join(ROOT, "experiments",
                                                    "frank2010_participants.tsv"),
                  "frank2010_E1=E1", "frank2010_E2=E2", "frank2010_E3=E3").splitlines()
    assert len(checked) == 10 and all(line.endswith(": same") for line in checked), checked
    pair = [float(r["log_likelihood"]) for r in grid[6:8]]
    assert float(row["mean_log_likelihood"]) == math.fsum(pair) / 2
    best = table(out / "best.tsv")
    top = f.rank(grid)[0]
    assert (best[0]["kind"], best[0]["memory"], best[0]["memory_sd"]) == (
        "overall", top["memory"], top["memory_sd"])
    # The comparison: the default, the best fixed and population, the peers
    # and the TP listed, then the references, on its own seed set.
    compared = table(out / "comparison" / "comparison.tsv")
    assert [r["kind"] for r in compared] == ["learner", "learner", "population", "parser", "tp",
                                             "tp", "tp", "reference", "reference", "reference"]
    assert compared[0]["model"] == "default m=150 f=25" and compared[6]["model"] == "tp ftp"
    learners = table(out / "comparison" / "learners.tsv")
    assert (learners[0]["seed"], learners[-1]["seed"]) == ("115", "154")
    fits = {r["model"]: r for r in table(out / "comparison" / "fit.tsv") if r["experiment"] == "*"}
    assert [fits[m]["parameters"] for m in [r["model"] for r in compared[:7]]] == [
        "2", "3", "4", "2", "2", "3", "2"]
    assert "aslin1998_d" in compared[0]
    assert (out / "comparison" / "aslin1998.png").exists()
    assert (out / "comparison" / "report.html").exists()
    page = (out / "report.html").read_text()
    assert 'href="comparison/report.html"' in page and page.count('<img class="figure"') == 1
    assert (out / "plots" / "grid.png").read_bytes()[:4] == b"\x89PNG"
    leftovers = [name for _, dirs, files in os.walk(out) for name in dirs + files
                 if name.startswith(".tmp-") or name.startswith(".syllex-")]
    assert leftovers == []
    again = fit(tmp_path)
    assert again.returncode == 0 and "Nothing to be done" in again.stdout, again.stdout


@needs_tools
def test_a_plan_the_library_refuses_stops_before_any_setting(tmp_path):
    # A peer model the library refuses fails the plan, naming its key; no
    # setting has run.
    (tmp_path / "c.yaml").write_text(f"""
bin: {os.path.abspath(BIN)}
results: out
definitions: [{FRANK}]
learners: 2
grid: {{memory: [80, 120]}}
compare: {{peers: [{{model: parser}}, {{model: tp, smoothing: -1}}]}}
""")
    done = subprocess.run(["snakemake", "-s", os.path.join(WORKFLOW, "fit.smk"), "--cores", "2",
                           "--configfile", "c.yaml"], cwd=tmp_path, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert done.returncode != 0
    assert "peers.yaml:3: smoothing" in done.stdout, done.stdout
    assert [files for _, _, files in os.walk(tmp_path / "out") if files] == []
