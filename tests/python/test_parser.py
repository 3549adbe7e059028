"""parser() gives what syllex-parser gives, refuses what it refuses, and
stops on Ctrl-C."""
import concurrent.futures
import json
import math
import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import syllex
from conftest import SOURCE, run_command
from test_commands import number

BY_HAND = SOURCE / "tests" / "commands" / "parser_by_hand"


@pytest.fixture(scope="module")
def data(tmp_path_factory):
    """A generated corpus (corpus format) and a language's stream (gold format), each with test
    items: runs of two and three syllables of its first utterances and one never heard."""
    folder = tmp_path_factory.mktemp("parser")
    (folder / "zipf.tmp").write_text(subprocess.run(
        [sys.executable, str(SOURCE / "tools" / "gen_corpus.py"), "zipf", "3000",
         "--inventory", "300", "--seed", "3"], check=True, capture_output=True, text=True).stdout)
    run_command("syllex-lang", "--random-words", "6", "--syllables-per-word", "2", "--tokens",
                "400", "--boundary-every", "5", "--format", "gold", "--output",
                folder / "lang.gold")
    for name in ("zipf.tmp", "lang.gold"):
        text = (folder / name).read_text()
        syllables = [s for s in text.replace("\n", "/").replace(" ", "/").split("/") if s][:40]
        items = [("/".join(syllables[i:i + n]), f"run{n}") for n in (2, 3) for i in range(20)]
        items += [(syllables[0], "syllable"), ("zz/" + syllables[0], "unheard")]
        (folder / (name + ".items")).write_text(
            "item\tclass\n" + "".join(f"{i}\t{c}\n" for i, c in items))
    return folder


def command_args(options):
    """The command's options for parser()'s keywords."""
    args = []
    for key, value in options.items():
        args += ["--" + key.replace("_", "-"), str(value)]
    return args


def items_tsv(rows):
    return "item\tclass\tweight\tscore\n" + "".join(
        f"{r['item']}\t{r['class']}\t{number(r['weight'])}\t{number(r['score'])}\n" for r in rows)


def shaper_tsv(frame):
    return "unit\tweight\tsyllables\n" + "".join(
        f"{u}\t{number(w)}\t{s}\n" for u, w, s in frame.itertuples(index=False))


def without_seconds(summary):
    return {k: v for k, v in summary.items() if k != "seconds"}


CASES = [
    ("by hand", lambda d: BY_HAND / "corpus.txt", "corpus",
     {"percept_sizes": BY_HAND / "sizes.txt"}),
    ("by hand, final", lambda d: BY_HAND / "corpus.txt", "corpus",
     {"percept_sizes": BY_HAND / "sizes.txt", "segmentation": "final"}),
    ("zipf", lambda d: d / "zipf.tmp", "corpus", {}),
    ("zipf, corpus rates, final", lambda d: d / "zipf.tmp", "corpus",
     {"seed": 7, "forgetting": 0.0001, "interference": 0.00001, "segmentation": "final"}),
    ("language", lambda d: d / "lang.gold", "gold",
     {"smallest_percept": 2, "largest_percept": 4, "threshold": 0.5, "gain": 0.25,
      "new_unit_weight": 2, "seed": 18446744073709551615}),
]


@pytest.mark.parametrize("name, corpus, fmt, options", CASES, ids=[c[0] for c in CASES])
def test_parser_as_the_command(data, tmp_path, name, corpus, fmt, options):
    corpus = corpus(data)
    items = data / "zipf.tmp.items" if fmt == "corpus" else data / "lang.gold.items"
    expected, _ = run_command(
        "syllex-parser", "-q", "--format", fmt, *command_args(options), "--shaper",
        tmp_path / "shaper.tsv", "--summary", tmp_path / "summary.json", "--test-items", items,
        "--test-output", tmp_path / "scores.tsv", corpus)
    run = syllex.parser(corpus, format=fmt, **options)
    assert run.segmentation_text() == expected
    assert "".join(" ".join(words) + "\n" for words in run.segmentation) == expected
    assert run.shaper_tsv() == (tmp_path / "shaper.tsv").read_text()
    assert shaper_tsv(run.shaper) == run.shaper_tsv()
    assert list(run.shaper.columns) == ["unit", "weight", "syllables"]
    pairs = [line.split("\t") for line in items.read_text().splitlines()[1:]]
    assert items_tsv(run.test_items(pairs)) == (tmp_path / "scores.tsv").read_text()
    summary = json.loads((tmp_path / "summary.json").read_text())
    assert without_seconds(run.summary) == without_seconds(summary)
    # A str is text, and replayed sizes may be a list.
    same = syllex.parser(corpus.read_text(), format=fmt, **options)
    assert same.segmentation == run.segmentation
    if "percept_sizes" in options:
        sizes = [int(line) for line in options["percept_sizes"].read_text().split()]
        listed = dict(options, percept_sizes=sizes)
        assert syllex.parser(corpus, format=fmt, **listed).shaper_tsv() == run.shaper_tsv()


def test_by_hand_weights_and_scores():
    # The weights of tests/commands/parser_by_hand, worked out in its cmd.
    run = syllex.parser(BY_HAND / "corpus.txt", percept_sizes=[2, 1, 2, 3, 2, 1])
    assert run.shaper.values.tolist() == [["tu/pi/", 2.3, 2], ["ro/", 1.85, 1],
                                          ["tu/", 1.795, 1], ["pi/", 1.795, 1],
                                          ["tu/pi/go/", 1.0, 3], ["go/", 1.0, 1]]
    scores = run.test_items([("tu/pi", "word"), "pi/ro", "zz"])
    assert [(r["item"], r["class"], r["weight"]) for r in scores] == [
        ("tu/pi", "word", 2.3), ("pi/ro", "", 0.0), ("zz", "", 0.0)]
    assert math.isclose(scores[0]["score"], 2.3 / 9.74, rel_tol=1e-15)
    assert run.summary["cycles"] == 5


@pytest.mark.parametrize("options, exception, message", [
    ({"percept_sizes": [1], "seed": 2}, ValueError, "^seed serves drawn percept sizes only"),
    ({"percept_sizes": [1], "largest_percept": 2}, ValueError, "^largest_percept serves drawn"),
    ({"smallest_percept": 3, "largest_percept": 2}, ValueError, "the largest no smaller"),
    ({"smallest_percept": 0}, ValueError, "^smallest_percept must be from 1 to 2147483647"),
    ({"largest_percept": 2**31}, ValueError, "^largest_percept must be from 1 to"),
    ({"seed": -1}, ValueError, "^seed must be from 0 to 18446744073709551615, not -1"),
    ({"seed": 2**64}, ValueError, "^seed must be from 0 to"),
    ({"seed": 1.0}, TypeError, "^seed must be an int, not float"),
    ({"segmentation": "units"}, ValueError, "segmentation must be"),
    ({"format": "words"}, ValueError, "format must be"),
    ({"threshold": math.nan}, ValueError, "threshold must be finite"),
    ({"new_unit_weight": 0}, ValueError, "new unit weight must be"),
    ({"gain": -0.5}, ValueError, "gain must be 0 or"),
    ({"forgetting": 1e-300}, ValueError, "forgetting must be 0 or"),
    ({"interference": math.inf}, ValueError, "interference must be 0 or"),
    ({"percept_sizes": [3]}, ValueError,
     r"^percept_sizes: the 1 percept sizes ran out before the stream's end \(syllable 4\)"),
    ({"percept_sizes": [3, 0]}, ValueError, "^percept_sizes:2: percept size 0: a percept holds"),
    ({"percept_sizes": "2\n1.5\n"}, ValueError, '^percept_sizes:2: "1.5" is not a percept size'),
    ({"percept_sizes": [2, True]}, TypeError, "must hold ints, not bool"),
    ({"percept_sizes": [2, 1.0]}, TypeError, "must hold ints, not float"),
    ({"percept_sizes": [2**40]}, ValueError, "is beyond 2147483647"),
    ({"percept_sizes": SOURCE / "missing.txt"}, FileNotFoundError, "missing.txt"),
])
def test_parser_refuses_as_the_command(options, exception, message):
    with pytest.raises(exception, match=message):
        syllex.parser("tu/pi/ro//go/la//", **options)


def test_items_must_be_items():
    run = syllex.parser("tu/pi//")
    with pytest.raises(TypeError):
        run.test_items("tu/pi")
    with pytest.raises(ValueError, match="empty syllable"):
        run.test_items(["tu//pi"])


def test_runs_on_threads_equal_runs_in_sequence(data):
    cells = [{"seed": seed, "forgetting": f, "interference": f / 10, "segmentation": mode}
             for seed in (1, 2) for f in (0.05, 0.0001) for mode in ("online", "final")]

    def run(cell):
        r = syllex.parser(data / "zipf.tmp", **cell)
        return r.segmentation, r.shaper_tsv(), without_seconds(r.summary)

    sequential = [run(cell) for cell in cells]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        assert list(pool.map(run, cells)) == sequential
    assert len({repr(s[:2]) for s in sequential}) == len(cells)


def test_ctrl_c_interrupts_parser():
    # Nothing shapes under this threshold and every percept holds 1000 units, so
    # each unit is found at the end of a walk through units up to 1000 syllables
    # long: a run of several tenths of a second, interrupted after 0.05 s.
    text = "pa/bi/ku/go/la/tu/da/ro/pi/ti/bu/do/" * 20_000
    finished = []
    timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        syllex.parser(text, threshold=1e9, smallest_percept=1000, largest_percept=1000,
                      forgetting=0)
        finished.append(True)
        time.sleep(5)  # the signal lands here if the run ended before it
    timer.join()
    assert not finished
