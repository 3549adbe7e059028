"""The fit end to end on a tiny grid, and the helpers its rules share.

Run with /usr/bin/python3 -m pytest tests/workflow; SYLLEX_BIN names the
folder of the syllex commands (CTest sets it to the build folder).
"""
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


def test_settings_are_the_grid_dealt_out_in_turn():
    config = f.normalize({"definitions": ["d.yaml"], "settings_per_job": 2,
                          "grid": {"memory": [60, 80.5], "focus": [25], "memory_sd": [0, 20]}})
    assert config["settings"] == [(60, 25, 0, 0), (60, 25, 20, 0), (80.5, 25, 0, 0),
                                  (80.5, 25, 20, 0)]
    assert f.batches(config) == ["part1of2", "part2of2"]
    assert f.batch_settings(config, "part1of2") == [(60, 25, 0, 0), (80.5, 25, 0, 0)]
    assert f.setting_name((80.5, 25, 20, 0)) == "m80.5_f25_ms20_fs0"
    assert f.parse_setting("m80.5_f25_ms20_fs0") == (80.5, 25, 20, 0)
    assert f.setting_options((80.5, 25, 20, 0)) == ["--memory", "80.5", "--focus", "25",
                                                    "--memory-sd", "20", "--focus-sd", "0"]
    assert config["compare"] == {"definitions": ["d.yaml"], "default": (150, 25),
                                 "tp": ["ftp", "btp", "mi"], "learners": 100}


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


def part(path, rows):
    columns = ["memory", "focus", "memory_sd", "focus_sd", "mean_r", "mean_rmse", "seconds"]
    path.write_text("\t".join(columns) + "\n"
                    + "".join("\t".join(str(x) for x in row) + "\n" for row in rows))
    return str(path)


def test_the_best_has_the_highest_mean_r_then_the_lowest_rmse(tmp_path):
    # Two settings tie on r: the lower RMSE wins; the population's best is
    # worse than the fixed one here, and both are reported.
    parts = [part(tmp_path / "a.tsv", [(80, 25, 0, 0, 0.5, 20, 1), (80, 25, 20, 0, 0.4, 9, 1)]),
             part(tmp_path / "b.tsv", [(60, 25, 0, 0, 0.5, 18, 1), (60, 25, 20, 0, 0.1, 5, 1)])]
    grid, best, models = (str(tmp_path / n) for n in ("grid.tsv", "best.tsv", "m.yaml"))
    fit_gather.main(grid, best, models, "150", "25", "ftp,mi", *parts)
    lines = open(grid).read().splitlines()
    assert [l.split("\t")[:4] for l in lines[1:]] == [["60", "25", "0", "0"], ["60", "25", "20", "0"],
                                                      ["80", "25", "0", "0"], ["80", "25", "20", "0"]]
    chosen = [l.split("\t")[:5] for l in open(best).read().splitlines()[1:]]
    assert chosen == [["overall", "60", "25", "0", "0"], ["fixed", "60", "25", "0", "0"],
                      ["population", "80", "25", "20", "0"]]
    assert yaml.safe_load(open(models).read()) == {"models": [
        {"label": "default m=150 f=25", "memory": 150.0, "focus": 25.0},
        {"label": "best fixed m=60 f=25", "memory": 60, "focus": 25, "memory_sd": 0, "focus_sd": 0},
        {"label": "best population m=80 sd=20 f=25 sd=0", "memory": 80, "focus": 25,
         "memory_sd": 20, "focus_sd": 0},
        {"model": "tp", "measure": "ftp"}, {"model": "tp", "measure": "mi"}]}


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


@needs_tools
def test_a_tiny_fit_runs_picks_compares_and_reruns_nothing(tmp_path):
    done = fit(tmp_path)
    assert done.returncode == 0, done.stdout
    out = tmp_path / "out"
    grid = table(out / "grid.tsv")
    assert [(r["memory"], r["memory_sd"]) for r in grid] == [("80", "0"), ("80", "20"),
                                                            ("120", "0"), ("120", "20")]
    # A row is what syllex-experiment says of its setting.
    subprocess.run([os.path.join(BIN, "syllex-experiment"), FRANK, "--memory", "120",
                    "--memory-sd", "20", "--learners", "3", "--bootstrap", "20",
                    "--no-figures", "-q", "-o", str(tmp_path / "direct")],
                   check=True, stdout=subprocess.DEVNULL)
    direct = table(tmp_path / "direct" / "comparison.tsv")[0]
    assert grid[3]["mean_r"] == direct["mean_r"]
    assert grid[3]["frank2010_E2_r"] == direct["frank2010_E2_r"]
    fits = {r["experiment"]: r for r in table(tmp_path / "direct" / "fit.tsv")
            if r["kind"] != "reference"}
    assert grid[3]["frank2010_E3_r_low"] == fits["frank2010_E3"]["r_low"]
    best = table(out / "best.tsv")
    top = max(grid, key=lambda r: (float(r["mean_r"]), -float(r["mean_rmse"])))
    assert (best[0]["kind"], best[0]["memory"], best[0]["memory_sd"]) == (
        "overall", top["memory"], top["memory_sd"])
    compared = table(out / "comparison" / "comparison.tsv")
    assert [r["model"] for r in compared][0] == "default m=150 f=25"
    assert [r["model"] for r in compared if r["kind"] != "reference"][-1] == "tp ftp"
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
