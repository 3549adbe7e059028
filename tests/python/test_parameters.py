"""The parameter file, through the engine's one reader and writer."""
import json
import subprocess

import pytest
import syllex

from conftest import BIN, FOUR_WORDS


@pytest.mark.parametrize("memory, focus, targets, mode", [
    (150, 25, [], 1),
    (-7, 0, ["pa/bi/ku", "ti/bu/do/"], 2),
    (2147483647, 3, ["a b/c", "ü/ï"], 0),
])
def test_written_file_reads_back(memory, focus, targets, mode):
    text = syllex.parameter_file(memory=memory, focus=focus, targets=targets,
                                 result_file_mode=mode)
    assert syllex.read_parameters(text) == {
        "memory": memory, "focus": focus, "targets": [t.rstrip("/") for t in targets],
        "result_file_mode": mode}


def test_reads_as_syllex_segment_does(tmp_path):
    params = tmp_path / "param03.tmp"
    params.write_text(syllex.parameter_file(memory=40, focus=8, targets=["pa/bi/ku"]))
    summary = tmp_path / "summary.json"
    subprocess.run([BIN / "syllex-segment", "-q", "--params", params, "--summary", summary,
                    "-o", tmp_path / "out.txt", FOUR_WORDS / "corpus.tmp"], check=True)
    run = syllex.learn(FOUR_WORDS / "corpus.tmp", **{
        k: v for k, v in syllex.read_parameters(params).items() if k != "result_file_mode"})
    assert run.summary["parameters"] == json.loads(summary.read_text())["parameters"]


def test_a_file_whose_numbers_are_not_numbers_is_refused():
    text = syllex.parameter_file().replace("0\tnumber of target items", "-3\tnumber")
    with pytest.raises(ValueError, match="^<text>:15: the number of target words must lie "
                                         "between 0 and 10000 words, not -3$"):
        syllex.read_parameters(text)
