"""syllex.experiment(): the battery's tables as DataFrames, the ones
syllex-experiment writes."""
import collections
import math
import os
import pathlib
import pty
import signal
import subprocess
import threading
import time

import pandas as pd
import pytest
import yaml

import syllex
from conftest import SOURCE, command, run_command
from syllex import report

# Worked by hand (see tests/commands/experiment_tp_by_hand): a/b twice, c/d
# once, heard as a/b c/d a/b; the foils b/c and d/a. Forward TPs give 3 of 4
# choices in one utterance and all 4 with a word an utterance.
TINY = """citation: a language small enough to work by hand
experiments:
  - name: tiny
    varied: words per utterance
    report: percent-correct
    human_source: made up
    design: {words: [a/b, c/d], frequencies: [2, 1], foils: shifted-part-words}
    conditions:
      - {value: 3, words_per_utterance: 3, human: {n: 10, percent_correct: 90, sem: 2}}
      - {value: 1, words_per_utterance: 1, human: {n: 10, percent_correct: 60, sem: 2}}
"""


def test_transitional_choices_worked_by_hand():
    battery = syllex.experiment(TINY, model="tp", learners=2, seed=5)
    learners = battery.learners
    assert list(learners["seed"]) == [5, 6, 7, 8]
    assert list(learners["condition"]) == ["3", "3", "1", "1"]
    assert list(learners["score"]) == [0.75, 0.75, 1.0, 1.0]
    assert list(learners["advantage"]) == [0.25, 0.25, 1.0, 1.0]
    # Luce's rule on the TP scores: 1/2 against d/a, 1/1.5 against b/c.
    assert list(learners["luce"]) == pytest.approx([7 / 12, 7 / 12, 1, 1])
    assert learners["memory"].isna().all() and learners["accuracy"].isna().all()
    conditions = battery.conditions
    assert list(conditions["model_mean"]) == [75.0, 100.0]
    assert list(conditions["human_mean"]) == [90.0, 60.0]
    fit = battery.fit.iloc[0]
    assert fit["predicted"] == "choice"  # no participants: no fit, the hard choice
    assert (fit["r"], fit["r_low"], fit["r_high"]) == (-1.0, -1.0, -1.0)
    assert fit["rmse"] == pytest.approx(math.sqrt((15 ** 2 + 40 ** 2) / 2))
    assert list(battery.comparison.columns) == [
        "model", "kind", "log_likelihood", "aic", "bic", "held_out", "mean_r", "mean_rmse",
        "tiny_r", "tiny_rmse"]
    assert battery.comparison["model"][0] == "tp ftp"
    assert battery.experiments["citation"][0] == "a language small enough to work by hand"
    assert list(battery.lengths["syllables"]) == ["2", "all"]


def test_tables_are_the_commands(tmp_path):
    definition = SOURCE / "experiments" / "saffran1996.yaml"
    models = tmp_path / "models.yaml"
    models.write_text("models:\n  - {label: pop, memory: 100, memory_sd: 40, focus: 20}\n"
                      "  - {model: tp, measure: btp}\n")
    run_command("syllex-experiment", definition, "--models", models, "--learners", 4,
                "--seed", 3, "--no-figures", "-q", "-o", tmp_path / "out")
    battery = syllex.experiment(
        definition, learners=4, seed=3, threads=1,
        models=[{"label": "pop", "memory": 100, "memory_sd": 40, "focus": 20},
                {"model": "tp", "measure": "btp"}])
    for name in ("learners", "conditions", "comparison", "experiments", "fit", "lengths"):
        written = pd.read_csv(tmp_path / "out" / f"{name}.tsv", sep="\t", na_values=["NA"],
                              keep_default_na=False, dtype={"condition": str})
        pd.testing.assert_frame_equal(getattr(battery, name), written, check_dtype=False)
    assert len(battery.learners) == 2 * 2 * 4
    assert battery.learners["memory"].nunique() > 1  # a population's capacities vary


def test_the_fit_and_its_peers_as_the_command(tmp_path):
    """Frank et al. (2010)'s first experiment with its people, every kind of
    model: the tables the command writes, and a likelihood fit for each."""
    definition = tmp_path / "frank.yaml"
    text = (SOURCE / "experiments" / "frank2010.yaml").read_text()
    definition.write_text(text[:text.index("  - name: frank2010_E2")])
    (tmp_path / "frank2010_participants.tsv").write_bytes(
        (SOURCE / "experiments" / "frank2010_participants.tsv").read_bytes())
    models = [{"model": "parser"}, {"model": "tp", "score": "product", "smoothing": 0},
              {"model": "tp", "score": "product", "smoothing": 32, "data_fraction": 0.04},
              {"label": "small", "memory": 60, "focus": 10}]
    lines = "".join("  - {" + ", ".join(f"{k}: {v}" for k, v in m.items()) + "}\n"
                    for m in models)
    (tmp_path / "models.yaml").write_text("models:\n" + lines)
    run_command("syllex-experiment", definition, "--models", tmp_path / "models.yaml",
                "--learners", 3, "--bootstrap", 20, "--no-figures", "-q", "-o", tmp_path / "out")
    battery = syllex.experiment(definition, learners=3, bootstrap=20, models=models)
    for name in ("learners", "conditions", "fit", "lengths", "comparison"):
        written = pd.read_csv(tmp_path / "out" / f"{name}.tsv", sep="\t", na_values=["NA"],
                              keep_default_na=False, dtype={"condition": str, "syllables": str})
        pd.testing.assert_frame_equal(getattr(battery, name), written, check_dtype=False)
    joint = battery.fit[battery.fit["experiment"] == "*"]
    assert list(joint["model"]) == ["parser", "tp ftp product smoothing=0",
                                    "tp ftp product smoothing=32 data=0.04", "small",
                                    "one accuracy", "per experiment", "per condition"]
    assert joint["participants"].eq(97).all()
    assert joint["log_likelihood"].lt(0).all() and joint["held_out"].isna().all()
    assert battery.learners["accuracy"].between(0, 1).all()


def test_errors():
    with pytest.raises(ValueError, match=r"<text>:1: tokens: unknown key in the file"):
        syllex.experiment("tokens: 3\n")
    with pytest.raises(FileNotFoundError):
        syllex.experiment(pathlib.Path("no/such/definition.yaml"))
    with pytest.raises(TypeError, match="a definition must be a str of text or an os.PathLike path"):
        syllex.experiment([3])
    with pytest.raises(ValueError, match=r"^models\[0\]\['size'\]: unknown key of a model$"):
        syllex.experiment(TINY, models=[{"size": 3}])
    with pytest.raises(ValueError, match="^memory: a capacity must lie between 1 and 2147483647"):
        syllex.experiment(TINY, memory=0)
    # Capacities beyond the engine's integers are refused, never wrapped.
    for memory in (3e9, 1e20, math.inf, 2 ** 40):
        with pytest.raises(ValueError, match="^memory: "):
            syllex.experiment(TINY, memory=memory)
    with pytest.raises(ValueError, match=r"^memory: expected a finite decimal number, not \"true\""):
        syllex.experiment(TINY, memory=True)
    with pytest.raises(ValueError, match=r"^measure: for tp models only, not learner$"):
        syllex.experiment(TINY, measure="mi")
    with pytest.raises(ValueError, match=r"^models\[1\]\['memory'\]: for learner models only"):
        syllex.experiment(TINY, models=[{}, {"model": "tp", "memory": -5}])
    with pytest.raises(ValueError, match="two models are labelled"):
        syllex.experiment(TINY, models=[{"label": "x"}, {"label": "x", "memory": 9}])
    with pytest.raises(ValueError, match="give no model keyword beside it"):
        syllex.experiment(TINY, models=[{}], memory=100)
    with pytest.raises(ValueError, match="^label: a tab or a line end"):
        syllex.experiment(TINY, label="a\tb")
    with pytest.raises(ValueError, match="experiment tiny is defined twice"):
        syllex.experiment([TINY, TINY])


def test_more_threads_than_can_be_had():
    """Threads are capped and those that cannot be started are done without:
    the same tables as one thread, no crash."""
    one = syllex.experiment(TINY, model="tp", learners=3, threads=1)
    many = syllex.experiment(TINY, model="tp", learners=3, threads=100000)
    pd.testing.assert_frame_equal(one.learners, many.learners)


def kept_utterances(path):
    """A kept stream (gold format): its utterances, each a list of words."""
    return [line.split() for line in path.read_text().splitlines()]


def test_kept_streams_follow_the_shipped_designs_rules(tmp_path):
    """Every stream the battery keeps for the shipped definitions is the
    design people heard, checked from the definitions' own keys: Frank et
    al.'s sentences (floor(T / L) sentences of exactly L words, the tokens
    shared out evenly, never a word just after itself in a sentence nor more
    than ceil(L / N) times in one), the infants' continuous stream (every
    token, no word twice in a row anywhere, each word its count, the rare
    words never side by side)."""
    files = ["frank2010.yaml", "saffran1996.yaml", "aslin1998.yaml"]
    run_command("syllex-experiment", *(SOURCE / "experiments" / f for f in files),
                "--model", "tp", "--learners", 3, "--keep", "--no-figures", "--no-report", "-q",
                "-o", tmp_path / "out")
    streams = 0
    for name in files:
        definition = yaml.safe_load((SOURCE / "experiments" / name).read_text())
        for experiment in definition["experiments"]:
            for condition in experiment["conditions"]:
                design = {**experiment.get("design", {}), **condition}
                folder = condition.get("name") or f"{condition['value']:g}"
                kept = sorted(path for path in (tmp_path / "out" / "keep" / experiment["name"]
                                                / folder).glob("*.txt") if path.stem.isdigit())
                assert len(kept) == 3, (experiment["name"], folder)
                for path in kept:
                    check_stream(design, kept_utterances(path), f"{path}")
                    streams += 1
    assert streams == 3 * (19 + 2 + 1)


def check_stream(design, utterances, where):
    words = design.get("words") or design["word_lengths"]
    n = len(words)
    counts = collections.Counter(w for u in utterances for w in u)
    assert len(counts) == n, where
    if design.get("stream") == "sentences":
        length, tokens = design["words_per_utterance"], design["tokens"]
        assert len(utterances) == tokens // length, where
        most = -(-length // n)
        for sentence in utterances:
            assert len(sentence) == length, where
            assert all(a != b for a, b in zip(sentence, sentence[1:])), (where, sentence)
            assert max(collections.Counter(sentence).values()) <= most, (where, sentence)
        assert sum(counts.values()) == len(utterances) * length, where
        assert max(counts.values()) - min(counts.values()) <= 1, (where, counts)
        return
    tokens = [w for u in utterances for w in u]
    assert all(a != b for a, b in zip(tokens, tokens[1:])), where
    if "frequencies" in design:
        assert sorted(counts.values()) == sorted(design["frequencies"]), where
        assert [counts[w] for w in design["words"]] == design["frequencies"], where
    else:
        assert len(tokens) == design["tokens"], where
        assert max(counts.values()) - min(counts.values()) <= 1, (where, counts)
    if design.get("rare_apart"):
        rare = {w for w in counts if counts[w] == min(counts.values())}
        assert not any(a in rare and b in rare for a, b in zip(tokens, tokens[1:])), where


def test_ctrl_c_stops_the_learners_under_way(tmp_path):
    # One learner of a stream of 10^6 words learns for seconds; the
    # interrupt reaches it inside its run, not once its stream is done.
    definition = tmp_path / "long.yaml"
    definition.write_text(
        "citation: none\nexperiments:\n  - name: long\n    varied: tokens\n"
        "    human_source: none\n    report: percent-correct\n    design:\n"
        "      words: [tu/pi/ro, go/la/bu, bi/da/ku, pa/do/ti]\n      foils: part-words\n"
        "    conditions:\n"
        "      - {value: 1, tokens: 1000000, human: {n: 1, percent_correct: 50, sem: 1}}\n")
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    started = time.monotonic()
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        syllex.experiment(definition, learners=1, threads=1, progress=False)
    timer.join()
    assert time.monotonic() - started < 3  # the whole run takes 5 s or more


def test_comparison_at_a_terminal_is_rounded_and_piped_exact(tmp_path):
    """At a terminal the comparison is the report page's rounding of the
    file, aligned; through a pipe it is the file's bytes."""
    definition = tmp_path / "tiny.yaml"
    definition.write_text(TINY)
    args = [str(command("syllex-experiment")), str(definition), "--model", "tp", "--learners", "2",
            "--no-figures", "--no-report", "-q"]
    piped, _ = run_command("syllex-experiment", *args[1:], "-o", tmp_path / "piped")
    assert piped == (tmp_path / "piped" / "comparison.tsv").read_text()

    main, secondary = pty.openpty()
    process = subprocess.Popen(args + ["-o", str(tmp_path / "terminal")], stdout=secondary,
                               stderr=subprocess.DEVNULL)
    os.close(secondary)
    shown = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the terminal closes with the process
            break
        if not chunk:
            break
        shown += chunk
    os.close(main)
    assert process.wait() == 0
    exact = [line.split("\t") for line in
             (tmp_path / "terminal" / "comparison.tsv").read_text().splitlines()]
    lines = shown.decode().replace("\r\n", "\n").splitlines()
    assert len(lines) == len(exact)
    assert lines[0].split() == exact[0]
    for line, fields in zip(lines[1:], exact[1:]):
        # Labels hold spaces: the numbers are the row's last fields.
        numbers = line.split()[-(len(fields) - 2):]
        assert numbers == [report.rounded(f) for f in fields[2:]], line
        assert line.startswith(fields[0])
    assert len({len(line) for line in lines}) == 1, "columns aligned"


def test_luce_of_two_unheard_items_is_a_coin():
    # 4 % of E2's 48 tokens is two, not a sentence: nothing is heard, word and
    # foil cost the same infinite bits, a tie as the hard choice and the fit
    # count it.
    battery = syllex.experiment("frank2010", model="tp", measure="mi", data_fraction=0.04,
                                learners=2, progress=False)
    learners = battery.learners
    assert learners["luce"].notna().all()
    tied = learners[(learners.experiment == "frank2010_E2") & (learners.condition == "48")]
    assert list(tied["luce"]) == [0.5, 0.5]
