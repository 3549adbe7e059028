"""The workflow end to end on a tiny sweep, and the helpers its rules share.

Run with /usr/bin/python3 -m pytest tests/workflow; SYLLEX_BIN names the
folder of the syllex commands (CTest sets it to the build folder).
"""
import json
import os
import re
import shutil
import subprocess
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
WORKFLOW = os.path.join(os.path.dirname(os.path.dirname(HERE)), "workflow")
sys.path.insert(0, os.path.join(WORKFLOW, "scripts"))
import checks  # noqa: E402
import runs_table  # noqa: E402
import scratch  # noqa: E402
import sweep_config as w  # noqa: E402

BIN = os.environ.get("SYLLEX_BIN", os.path.join(WORKFLOW, "..", "build"))
MINI = os.path.join(HERE, "data", "mini_gold.txt")


def test_cells_are_dealt_out_to_the_jobs_in_turn():
    config = w.normalize({"grid": {"memory": [1, 2, 3, 4, 5], "focus": [9]}, "cells_per_job": 2,
                          "corpora": {"c": {"path": "x"}}})
    assert w.batches(config) == ["part1of3", "part2of3", "part3of3"]
    assert [w.batch_cells(config, b) for b in w.batches(config)] == [
        [(1, 9), (4, 9)], [(2, 9), (5, 9)], [(3, 9)]]
    assert [w.batch_of(config, c) for c in config["cells"]] == [
        "part1of3", "part2of3", "part3of3", "part1of3", "part2of3"]
    config["cells_per_job"] = 5
    assert [w.batch_cells(config, b) for b in w.batches(config)] == [config["cells"]]


@pytest.mark.parametrize("config, message", [
    ({}, "names no corpus and no language"),
    ({"corpora": {"a b": {"path": "x"}}}, "use letters"),
    ({"corpora": {"c": {"path": "x", "format": "xml"}}}, "format must be"),
    ({"corpora": {"c": {"format": "gold"}}}, "no path"),
    ({"corpora": {"c": {"path": "x"}}, "languages": {"c": {}}}, "used twice"),
    ({"corpora": {"c": {"path": "x"}}, "segmentation": "later"}, "online or final"),
    ({"corpora": {"c": {"path": "x"}}, "curves_cell": {"memory": 7}}, "not a cell"),
    # Misspelt keys, at every level, named with the valid ones.
    ({"corpora": {"c": {"path": "x"}}, "segmentaton": "final"},
     r"^unknown key 'segmentaton' \(did you mean 'segmentation'\?\); the valid keys are bin, "
     "results, segmentation, grid, curves_cell, cells_per_job, corpora, languages, references, "
     "figures, max_runs$"),
    ({"corpora": {"c": {"path": "x"}}, "grid": {"memory": [1], "focuss": [2]}},
     r"^grid: unknown key 'focuss' \(did you mean 'focus'\?\); the valid keys are memory, focus$"),
    ({"corpora": {"c": {"path": "x"}}, "curves_cell": {"memmory": 150}}, "^curves_cell: unknown"),
    ({"corpora": {"c": {"path": "x", "target": ["kI/ti"]}}},
     r"^corpus c: unknown key 'target' \(did you mean 'targets'\?\); the valid keys are path, "
     "format, gold, targets$"),
    ({"languages": {"l": {"args": "", "learner": 3}}}, "^language l: unknown key 'learner'"),
    ({"languages": {"l": "--words a/b"}}, "^language l: expected a mapping of args, learners"),
    # Capacities and counts: whole numbers, capacities from 0 bits, counts from 1.
    ({"corpora": {"c": {"path": "x"}}, "grid": {"memory": [150, -5]}},
     "^grid: memory must be a whole number of at least 0, not -5$"),
    ({"corpora": {"c": {"path": "x"}}, "grid": {"focus": -1}}, "^grid: focus must be .* not -1$"),
    ({"corpora": {"c": {"path": "x"}}, "grid": {"focus": [25.5]}}, "not 25.5$"),
    ({"corpora": {"c": {"path": "x"}}, "grid": {"memory": []}}, "^grid: memory: no value$"),
    ({"corpora": {"c": {"path": "x"}}, "cells_per_job": "two"}, "^cells_per_job must be"),
    ({"languages": {"l": {"learners": 0}}}, "^language l: learners must be a whole number of "
                                            "at least 1, not 0$"),
    ({"languages": {"l": {"seed": True}}}, "^language l: seed must be .* not True$"),
    ({"corpora": {"c": {"path": "x", "targets": [3]}}}, "^corpus c: targets: expected words"),
    ({"corpora": {"c": {"path": "x"}}, "grid": {"memory": [150, 150]}},
     "^grid: memory: 150 is listed twice$"),
    ({"corpora": {"c": {"path": "x"}}, "grid": {"memory": [True]}}, "not True$"),
    # The figures' settings, checked as the rest.
    ({"corpora": {"c": {"path": "x"}}, "figures": {"szie": [8, 4]}},
     r"^figures: unknown key 'szie' \(did you mean 'size'\?\)"),
    ({"corpora": {"c": {"path": "x"}}, "figures": {"size": [8]}}, "^figures: size is"),
    ({"corpora": {"c": {"path": "x"}}, "figures": {"dpi": 5}}, "^figures: dpi must lie"),
    # A grid larger than the limit, with the key that lets it through.
    ({"languages": {"l": {"learners": 1001}}, "grid": {"memory": list(range(100))}},
     r"^the grid makes 100100 runs of the learner, more than max_runs \(100000\); set "
     r"max_runs: 100100 in the configuration to run it anyway$"),
])
def test_refuses_broken_configurations(config, message):
    with pytest.raises(checks.ConfigError, match=message):
        w.normalize(config)


def test_a_large_grid_runs_when_the_configuration_says_so():
    config = w.normalize({"languages": {"l": {"learners": 1001}}, "max_runs": 100100,
                          "grid": {"memory": list(range(100))}, "figures": {"size": [10, 5.6],
                                                                            "dpi": 200}})
    assert len(config["cells"]) == 100
    assert config["figures"] == ["--figure-size", "10,5.6", "--dpi", "200"]


def test_numbers_and_single_values_as_snakemake_gives_them():
    # --config grid={memory: 150} gives a number alone; --config values may be text.
    config = w.normalize({"grid": {"memory": 150, "focus": ["25", 40]}, "cells_per_job": "2",
                          "corpora": {"c": {"path": "x", "targets": "kI/ti"}}})
    assert config["cells"] == [(150, 25), (150, 40)]
    assert config["cells_per_job"] == 2
    assert config["corpora"]["c"]["targets"] == ["kI/ti"]


def make_commands(folder, names, mode=0o755):
    folder.mkdir()
    for name in names:
        (folder / name).write_text("#!/bin/sh\n")
        (folder / name).chmod(mode)
    return str(folder)


@pytest.mark.parametrize("names, mode, config, message", [
    # The first command a rule would run that is not there is named.
    (["syllex-segment"], 0o755, {"languages": {"l": {}}}, "syllex-eval is missing"),
    (["syllex-segment", "syllex-eval"], 0o755, {"languages": {"l": {}}}, "syllex-lang is missing"),
    (["syllex-segment", "syllex-eval"], 0o755,
     {"corpora": {"c": {"path": "x", "format": "tagged"}}}, "syllex-prep is missing"),
    (["syllex-segment", "syllex-eval", "syllex-lang"], 0o644, {"languages": {"l": {}}},
     "syllex-segment is missing or not executable"),
    (["syllex-segment", "syllex-baseline"], 0o755,
     {"corpora": {"c": {"path": "x"}}, "references": ["syllable", "tp"]}, "syllex-tp is missing"),
])
def test_commands_are_checked_before_any_job(tmp_path, names, mode, config, message):
    config = w.normalize(dict(config, bin=make_commands(tmp_path / "bin", names, mode)))
    with pytest.raises(checks.ConfigError, match=message):
        w.check_sweep_commands(config)


def test_commands_enough_for_the_configuration_pass(tmp_path):
    # A corpus without gold needs syllex-segment alone.
    config = w.normalize({"bin": make_commands(tmp_path / "bin", ["syllex-segment"]),
                          "corpora": {"c": {"path": "x"}}})
    w.check_sweep_commands(config)
    config["bin"] = str(tmp_path / "nowhere")
    with pytest.raises(checks.ConfigError, match="^bin: no folder '.*nowhere'"):
        w.check_sweep_commands(config)


def test_leftovers_are_removed_by_their_names_beside_the_targets_only(tmp_path):
    killed = [tmp_path / "runs" / "s1" / ".tmp-part1of2.ab12cd34",
              tmp_path / ".tmp-runs.tsv.x7y8z9w0"]
    (killed[0] / "m1_f1").mkdir(parents=True)
    (killed[0] / "m1_f1" / "lexicon.tsv").write_text("")
    killed[1].write_text("half")
    kept = [tmp_path / "runs.tsv", tmp_path / "runs" / "s1" / "part1of2.tsv",
            # not a name made for a target, or not beside it: a user's, or another run's
            tmp_path / ".tmp-notes.txt.ab12cd34", tmp_path / ".tmp-runs.tsv.toolong99",
            tmp_path / "runs" / ".tmp-runs.tsv.x7y8z9w0", tmp_path / ".tmp-mine"]
    for path in kept:
        path.write_text("whole")
    targets = [str(tmp_path / "runs.tsv"), str(tmp_path / "runs" / "s1" / "part1of2"),
               str(tmp_path / "runs" / "s1" / "part1of2.tsv"), str(tmp_path / "nowhere" / "x")]
    assert scratch.remove_leftovers(targets) == sorted(str(p) for p in killed)
    assert not any(p.exists() for p in killed) and all(p.exists() for p in kept)


@pytest.mark.parametrize("entry, model, args", [
    ("syllable", "syllable", ["--kind", "syllable"]),
    ("oracle", "oracle", ["--kind", "oracle"]),
    ("random", "random:0.5", ["--kind", "random", "--probability", "0.5"]),
    ({"random": 0.25}, "random:0.25", ["--kind", "random", "--probability", "0.25"]),
    ("tp", "tp:ftp:relative", ["--measure", "ftp", "--threshold", "relative"]),
    ({"tp": ["mi"]}, "tp:mi:relative", ["--measure", "mi", "--threshold", "relative"]),
    ({"tp": ["btp", "absolute"]}, "tp:btp:absolute", ["--measure", "btp", "--threshold",
                                                      "absolute"]),
])
def test_reference_segmenters_of_the_config(entry, model, args):
    config = w.normalize({"corpora": {"c": {"path": "x"}}, "references": [entry]})
    assert [(r["model"], r["args"]) for r in config["references"]] == [(model, args)]


@pytest.mark.parametrize("references, message", [
    (["word"], "unknown segmenter"),
    ([{"random": 2}], "from 0 to 1"),
    ([{"random": "half"}], "from 0 to 1"),
    ([{"tp": ["ftp", "lowest"]}], "THRESHOLD one of"),
    ([{"tp": ["xx"]}], "MEASURE one of"),
    ([{"syllable": 1}], "unknown segmenter"),
    ([{"tp": "mi", "random": 0.5}], "one-key mapping"),
    (["tp", {"tp": ["ftp", "relative"]}], "listed twice"),
])
def test_refuses_broken_references(references, message):
    with pytest.raises(checks.ConfigError, match=message):
        w.normalize({"corpora": {"c": {"path": "x"}}, "references": references})


def test_mean_bits_leave_out_unheard_items():
    measures = [{"class": "word", "bits": "2"}, {"class": "word", "bits": "3"},
                {"class": "part-word", "bits": "NA"}, {"class": "non-word", "bits": "10.5"},
                {"class": "non-word", "bits": "NA"}]
    assert runs_table.mean_bits(measures) == {"words_bits": 2.5, "part_words_bits": None,
                                     "non_words_bits": 10.5}


def test_a_row_of_runs_tsv():
    summary = {"parameters": {"memory": 150, "focus": 25, "segmentation": "final"},
               "lexicon_size": 9, "composites_alive": 2, "composites_created": 5,
               "seconds": 0.125}
    scores = {name: None for name in runs_table.names.scores()}
    scores["token_fscore"] = 2 / 3
    row = runs_table.run_row("lang", "language", "s7", summary, scores,
                             [{"class": "word", "bits": "4"}])
    assert runs_table.table([row]).split("\n")[1].split("\t") == (
        ["lang", "language", "7", "learner", "150", "25", "final", "9", "2", "5"]
        + ["NA", "NA", "0.6666666667"] + ["NA"] * 10 + ["4", "NA", "NA", "0.125"])


def test_write_leaves_no_temporary_file(tmp_path):
    target = tmp_path / "t.tsv"
    scratch.write(str(target), "a\n")
    scratch.write(str(target), "b\n")
    assert target.read_text() == "b\n"
    assert os.listdir(tmp_path) == ["t.tsv"]


needs_tools = pytest.mark.skipif(
    shutil.which("snakemake") is None or not os.path.exists(os.path.join(BIN, "syllex-lang")),
    reason="snakemake or the syllex commands are missing")


def sweep(folder, config_text, *extra, umask=0o022, env=None):
    (folder / "c.yaml").write_text(config_text)
    return subprocess.run(["snakemake", "-s", os.path.join(WORKFLOW, "Snakefile"), "--cores", "2",
                           "--configfile", "c.yaml", *extra], cwd=folder, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=dict(env or os.environ, MPLBACKEND="Agg"),
                          preexec_fn=lambda: os.umask(umask))


CONFIG = f"""
bin: {os.path.abspath(BIN)}
results: out
grid: {{memory: [150, 300], focus: [25, 40]}}
cells_per_job: 3
languages:
  four:
    args: "--words tu/pi/ro,go/la/bu,bi/da/ku,pa/do/ti --tokens 90 --boundary-every 30"
    learners: 2
    seed: 5
corpora:
  mini: {{path: {MINI}, format: gold, targets: [kI/ti]}}
"""


def rows(path):
    lines = path.read_text().splitlines()
    return lines[0].split("\t"), [dict(zip(lines[0].split("\t"), l.split("\t"))) for l in lines[1:]]


def modes(folder):
    """{mode: [paths]} of everything under folder."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            found.setdefault(oct(os.stat(path).st_mode & 0o777), []).append(path)
    return found


@needs_tools
def test_sweep_runs_scores_plots_and_reruns_only_what_is_missing(tmp_path):
    # A group-shared umask: every table, plot and folder must be group-writable.
    done = sweep(tmp_path, CONFIG, umask=0o002)
    assert done.returncode == 0, done.stdout
    found = modes(tmp_path / "out")
    assert sorted(found) == ["0o664", "0o775"], {m: p[:3] for m, p in found.items()}
    assert all(os.path.isdir(path) for path in found["0o775"])
    header, table = rows(tmp_path / "out" / "runs.tsv")
    assert header == runs_table.columns()
    cells = [("150", "25"), ("150", "40"), ("300", "25"), ("300", "40")]
    assert [(r["source"], r["learner"], r["memory"], r["focus"]) for r in table] == (
        [("mini", "NA", m, f) for m, f in cells] + [("four", "5", m, f) for m, f in cells]
        + [("four", "6", m, f) for m, f in cells])
    # A row says what syllex-segment and syllex-eval say of that run.
    segmented = subprocess.run([os.path.join(BIN, "syllex-segment"), "-q", "--format", "gold",
                                "--memory", "300", "--focus", "40", MINI],
                               stdout=subprocess.PIPE, text=True, check=True).stdout
    (tmp_path / "seg.txt").write_text(segmented)
    scores = subprocess.run([os.path.join(BIN, "syllex-eval"), "--json", "seg.txt", MINI],
                            cwd=tmp_path, stdout=subprocess.PIPE, text=True, check=True).stdout
    expected = __import__("json").loads(scores)
    mini = table[3]
    for name in runs_table.names.scores():
        assert mini[name] == runs_table.format_value(expected[name]), name
    assert mini["words_bits"] == "NA"
    for row in table[4:]:
        assert row["kind"] == "language"
        assert float(row["words_bits"]) >= 0 and row["non_words_bits"] != "NA"
    plots = sorted(os.listdir(tmp_path / "out" / "plots"))
    assert plots == sorted(f"{s}_{k}.{e}" for s, k in [("mini", "fscore"), ("mini", "curves"),
                                                       ("four", "fscore"), ("four", "curves"),
                                                       ("four", "items")] for e in ("png", "svg"))
    assert (tmp_path / "out" / "plots" / "four_items.png").read_bytes()[:4] == b"\x89PNG"
    # One page of it all, every plot in it, fetching nothing.
    page = (tmp_path / "out" / "report.html").read_text()
    assert page.count('<img class="figure"') == len(plots) // 2
    assert not re.search(r'(src|href)="(?!data:)[a-z]+:', page)
    # No temporary file anywhere.
    leftovers = [f for _, _, files in os.walk(tmp_path / "out") for f in files
                 if f.startswith(".tmp-")]
    assert leftovers == []

    # What jobs killed hard leave goes at the next run, even one with nothing to do.
    killed = [tmp_path / "out" / "runs" / "four" / "s5" / ".tmp-part1of2.k1ll3d00",
              tmp_path / "out" / ".tmp-runs.tsv.k1ll3d00"]
    (killed[0] / "m150_f25").mkdir(parents=True)
    killed[1].write_text("half a table")
    again = sweep(tmp_path, CONFIG)
    assert again.returncode == 0 and "Nothing to be done" in again.stdout, again.stdout
    assert not any(path.exists() for path in killed)
    assert "removed out/.tmp-runs.tsv.k1ll3d00, left by a job that was killed" in again.stdout
    # Lost tables are made again, and only they and what depends on them (a
    # lost intermediate alone is not: runs.tsv stands for it).
    (tmp_path / "out" / "runs" / "four" / "s6" / "part1of2.tsv").unlink()
    (tmp_path / "out" / "runs.tsv").unlink()
    redo = sweep(tmp_path, CONFIG)
    assert redo.returncode == 0, redo.stdout
    jobs = [line.split()[0] for line in redo.stdout.splitlines()
            if line.split() and line.split()[0] in ("prepare_language", "prepare_corpus",
                                                       "segment", "score", "gather", "plot",
                                                       "page")]
    assert sorted(jobs) == ["gather", "page", "plot", "score"], redo.stdout
    assert rows(tmp_path / "out" / "runs.tsv")[1] == table


@needs_tools
def test_a_failing_job_leaves_no_table(tmp_path):
    # The gold does not hold the corpus's syllables: scoring fails, and
    # neither its table nor runs.tsv may exist afterwards.
    (tmp_path / "gold.txt").write_text("x y\n")
    config = CONFIG.replace(f"format: gold, targets: [kI/ti]",
                            f"format: gold, gold: {tmp_path / 'gold.txt'}")
    done = sweep(tmp_path, config)
    assert done.returncode != 0
    assert not (tmp_path / "out" / "runs.tsv").exists()
    assert not (tmp_path / "out" / "runs" / "mini" / "corpus" / "part1of2.tsv").exists()
    leftovers = [f for _, _, files in os.walk(tmp_path / "out") for f in files
                 if f.startswith(".tmp-")]
    assert leftovers == []


@needs_tools
@pytest.mark.parametrize("change, message", [
    (("{memory:", "{memmory:"), "grid: unknown key 'memmory' (did you mean 'memory'?)"),
    (("learners: 2", "learners: 2\n    seeds: 5"), "language four: unknown key 'seeds'"),
    (("focus: [25, 40]", "focus: [25, -40]"), "grid: focus must be a whole number of at least 0"),
    ((f"bin: {os.path.abspath(BIN)}", "bin: no/such/folder"), "bin: no folder 'no/such/folder'"),
])
def test_a_broken_configuration_is_refused_before_anything_runs(tmp_path, change, message):
    done = sweep(tmp_path, CONFIG.replace(*change))
    assert done.returncode == 1
    assert f"configuration: {message}" in done.stdout, done.stdout
    assert not (tmp_path / "out").exists()


FAKE_SBATCH = """#!/bin/bash
# Starts the job script in the background; records the job's name, and its
# state when it ends, for scontrol.
for arg; do
  case $arg in --job-name=*) name=${arg#*=} ;; --output=*) log=${arg#*=} ;; esac
done
id=$$
echo "$name" >>"$FAKE_SLURM/names"
(if bash "${@: -1}"; then state=COMPLETED; else state=FAILED; fi
 echo $state >"$FAKE_SLURM/$id") >"${log//%j/$id}" 2>&1 </dev/null &
echo "$id"
"""
FAKE_SCONTROL = """#!/bin/bash
# scontrol show job --oneliner ID
state=$(cat "$FAKE_SLURM/${@: -1}" 2>/dev/null || echo RUNNING)
echo "JobId=${@: -1} JobState=$state"
"""


@needs_tools
def test_slurm_jobs_and_logs_are_named_after_what_they_run(tmp_path):
    # The Slurm profile as it is, with sbatch and scontrol standing in for Slurm.
    fake = tmp_path / "fake"
    fake.mkdir()
    for name, text in (("sbatch", FAKE_SBATCH), ("scontrol", FAKE_SCONTROL)):
        (fake / name).write_text(text)
        (fake / name).chmod(0o755)
    config = CONFIG.replace("[150, 300]", "[150]").replace("[25, 40]", "[25]").replace(
        "learners: 2", "learners: 1")
    # CI=true: Snakemake asks for the jobs' states every second, not every ten.
    env = dict(os.environ, PATH=f"{fake}:{os.environ['PATH']}", FAKE_SLURM=str(fake),
               USER=os.environ.get("USER", "someone"), CI="true")
    done = sweep(tmp_path, config, "--profile", os.path.join(WORKFLOW, "profiles", "slurm"),
                 "--jobs", "2", env=env)
    assert done.returncode == 0, done.stdout
    jobs = ["prepare_corpus-mini", "prepare_language-four-s5", "segment-mini-corpus-part1of1",
            "segment-four-s5-part1of1", "score-mini-corpus-part1of1", "score-four-s5-part1of1",
            "plot"]
    assert sorted((fake / "names").read_text().split()) == sorted(f"syllex-{j}" for j in jobs)
    logs = os.listdir(tmp_path / ".snakemake" / "slurm-logs")
    assert sorted(log.rsplit("-", 1)[0] for log in logs) == sorted(jobs)


@needs_tools
def test_reference_rows_are_what_the_commands_give(tmp_path):
    # Every reference of every learner: its scores are those of a direct run
    # with the learner's seed; the oracle only where there is a gold.
    (tmp_path / "mini.tmp").write_text(subprocess.run(
        [os.path.join(BIN, "syllex-prep"), MINI], stdout=subprocess.PIPE, text=True,
        check=True).stdout)
    config = f"""
bin: {os.path.abspath(BIN)}
results: out
grid: {{memory: [150], focus: [25]}}
references: [syllable, utterance, {{random: 0.4}}, oracle, {{tp: [btp, absolute]}}]
languages:
  four:
    args: "--words tu/pi/ro,go/la/bu,bi/da/ku --tokens 60 --boundary-every 12"
    learners: 2
    seed: 3
corpora:
  mini: {{path: {MINI}, format: gold}}
  bare: {{path: {tmp_path / "mini.tmp"}}}
"""
    done = sweep(tmp_path, config)
    assert done.returncode == 0, done.stdout
    header, table = rows(tmp_path / "out" / "runs.tsv")
    models = ["learner", "syllable", "utterance", "random:0.4", "oracle", "tp:btp:absolute"]
    assert [(r["source"], r["learner"], r["model"]) for r in table] == (
        [("mini", "NA", m) for m in models] + [("bare", "NA", m) for m in models if m != "oracle"]
        + [("four", seed, m) for seed in ("3", "4") for m in models])
    commands = {
        "syllable": ["syllex-baseline", "--kind", "syllable"],
        "utterance": ["syllex-baseline", "--kind", "utterance"],
        "random:0.4": ["syllex-baseline", "--kind", "random", "--probability", "0.4", "--seed"],
        "oracle": ["syllex-baseline", "--kind", "oracle", "--gold", "GOLD", "--seed"],
        "tp:btp:absolute": ["syllex-tp", "--measure", "btp", "--threshold", "absolute"],
    }
    for row in table:
        if row["model"] == "learner":
            continue
        assert [row[c] for c in ("memory", "focus", "segmentation", "lexicon_size")] == ["NA"] * 4
        learner = "corpus" if row["learner"] == "NA" else "s" + row["learner"]
        prep = tmp_path / "out" / "prep" / row["source"] / learner
        command = [c if c != "GOLD" else str(prep / "gold.txt") for c in commands[row["model"]]]
        if command[-1] == "--seed":
            command.append("1" if row["learner"] == "NA" else row["learner"])
        command[0] = os.path.join(BIN, command[0])
        segmented = subprocess.run(command + [str(prep / "input.txt")], stdout=subprocess.PIPE,
                                   text=True, check=True).stdout
        (tmp_path / "seg.txt").write_text(segmented)
        if row["source"] == "bare":
            assert all(row[name] == "NA" for name in runs_table.names.scores())
            continue
        scores = json.loads(subprocess.run(
            [os.path.join(BIN, "syllex-eval"), "--json", "seg.txt", str(prep / "gold.txt")],
            cwd=tmp_path, stdout=subprocess.PIPE, text=True, check=True).stdout)
        for name in runs_table.names.scores():
            assert row[name] == runs_table.format_value(scores[name]), (row["model"], name)
    plots = tmp_path / "out" / "plots"
    assert (plots / "four_fscore.png").read_bytes()[:4] == b"\x89PNG"
