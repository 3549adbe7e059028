"""syllex.experiment(): the battery's tables as DataFrames, the ones
syllex-experiment writes."""
import math
import pathlib

import pandas as pd
import pytest

import syllex
from conftest import SOURCE, run_command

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
    assert learners["luce"].isna().all() and learners["memory"].isna().all()
    conditions = battery.conditions
    assert list(conditions["model_mean"]) == [75.0, 100.0]
    assert list(conditions["human_mean"]) == [90.0, 60.0]
    fit = battery.fit.iloc[0]
    assert (fit["r"], fit["r_low"], fit["r_high"]) == (-1.0, -1.0, -1.0)
    assert fit["rmse"] == pytest.approx(math.sqrt((15 ** 2 + 40 ** 2) / 2))
    assert list(battery.comparison.columns) == ["model", "mean_r", "mean_rmse", "tiny_r",
                                                "tiny_rmse"]
    assert battery.comparison["model"][0] == "tp ftp"
    assert battery.experiments["citation"][0] == "a language small enough to work by hand"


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
    for name in ("learners", "conditions", "comparison", "experiments"):
        written = pd.read_csv(tmp_path / "out" / f"{name}.tsv", sep="\t", na_values=["NA"],
                              keep_default_na=False, dtype={"condition": str})
        pd.testing.assert_frame_equal(getattr(battery, name), written, check_dtype=False)
    assert len(battery.learners) == 2 * 2 * 4
    assert battery.learners["memory"].nunique() > 1  # a population's capacities vary


def test_errors():
    with pytest.raises(ValueError, match=r"<text>:1: tokens: unknown key in the file"):
        syllex.experiment("tokens: 3\n")
    with pytest.raises(FileNotFoundError):
        syllex.experiment(pathlib.Path("no/such/definition.yaml"))
    with pytest.raises(TypeError, match="a definition must be a str of text or an os.PathLike path"):
        syllex.experiment([3])
    with pytest.raises(ValueError, match="unknown key \"size\" in a model"):
        syllex.experiment(TINY, models=[{"size": 3}])
    with pytest.raises(ValueError, match="memory and focus must be at least 1 bit"):
        syllex.experiment(TINY, memory=0)
    with pytest.raises(ValueError, match="experiment tiny is defined twice"):
        syllex.experiment([TINY, TINY])
