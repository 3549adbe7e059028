"""The reference segmenters, syllabification and statistics give what the
commands give: baseline() and syllex-baseline, tp() and tp_items() and
syllex-tp, syllabify() and stats() and syllex-prep."""
import json
import os
import pathlib
import signal
import subprocess
import sys
import threading
import warnings

import pytest

import syllex
from test_commands import number
from conftest import DATA, SOURCE, run_command

PHONES = SOURCE / "examples" / "phones"
KLATTESE = {"vowels": PHONES / "klattese.vowels", "onsets": PHONES / "klattese.onsets"}


def text(utterances):
    return "".join(" ".join(words) + "\n" for words in utterances)


@pytest.fixture(scope="module")
def data(tmp_path_factory):
    """A generated corpus (corpus format), another for training, and a
    language's stream with word boundaries (gold format) and its test items."""
    folder = tmp_path_factory.mktemp("references")
    for name, seed in (("zipf.tmp", "3"), ("train.tmp", "4")):
        (folder / name).write_text(subprocess.run(
            [sys.executable, str(SOURCE / "tools" / "gen_corpus.py"), "zipf", "3000",
             "--inventory", "300", "--seed", seed],
            check=True, capture_output=True, text=True).stdout)
    run_command("syllex-lang", "--random-words", "6", "--syllables-per-word", "2", "--tokens",
                "400", "--boundary-every", "5", "--format", "gold", "--output",
                folder / "lang.gold", "--test-items", folder / "items.tsv")
    return folder


CORPORA = [("zipf.tmp", "corpus"), ("lang.gold", "gold"), (DATA / "two.tagged", "tagged")]


@pytest.mark.parametrize("corpus, fmt", CORPORA)
@pytest.mark.parametrize("options, args", [
    ({}, []),
    ({"kind": "utterance"}, ["--kind", "utterance"]),
    ({"kind": "random"}, ["--kind", "random"]),
    ({"kind": "random", "probability": 0.3, "seed": 11},
     ["--kind", "random", "--probability", "0.3", "--seed", "11"]),
    ({"kind": "oracle", "seed": 5, "gold": "lang.gold"},
     ["--kind", "oracle", "--seed", "5", "--gold", "lang.gold"]),
])
def test_baseline_as_the_command(data, corpus, fmt, options, args):
    options = dict(options)
    if "gold" in options:
        options["gold"] = data / options["gold"]
    args = [data / a if a == "lang.gold" else a for a in args]
    expected, _ = run_command("syllex-baseline", "--format", fmt, *args, data / corpus)
    assert text(syllex.baseline(data / corpus, format=fmt, **options)) == expected


@pytest.mark.parametrize("measure", ["ftp", "btp", "mi"])
@pytest.mark.parametrize("threshold", ["relative", "absolute"])
def test_tp_as_the_command(data, measure, threshold):
    for corpus, fmt in CORPORA:
        expected, _ = run_command("syllex-tp", "--format", fmt, "--measure", measure,
                                  "--threshold", threshold, data / corpus)
        got = syllex.tp(data / corpus, format=fmt, measure=measure, threshold=threshold)
        assert text(got) == expected, corpus
    expected, _ = run_command("syllex-tp", "--measure", measure, "--threshold", threshold,
                              "--train", data / "train.tmp", data / "zipf.tmp")
    got = syllex.tp(data / "zipf.tmp", measure=measure, threshold=threshold,
                    train=data / "train.tmp")
    assert text(got) == expected
    # A str is text: the same corpus given as text.
    same = syllex.tp((data / "zipf.tmp").read_text(), measure=measure, threshold=threshold,
                     train=(data / "train.tmp").read_text())
    assert same == got


@pytest.mark.parametrize("measure, scoring", [
    ("ftp", {}), ("btp", {}), ("mi", {}), ("ftp", {"score": "product"}),
    ("ftp", {"score": "product", "smoothing": 32}), ("ftp", {"smoothing": 0})])
def test_tp_items_as_the_command(data, measure, scoring):
    options = [arg for key, value in scoring.items() for arg in (f"--{key}", value)]
    expected, _ = run_command("syllex-tp", "--format", "gold", "--measure", measure,
                              "--test-items", data / "items.tsv", "--test-output", "-",
                              "-o", "/dev/null", *options, data / "lang.gold")
    items = [line.split("\t") for line in (data / "items.tsv").read_text().splitlines()[1:]]
    items.append(("zz/" + items[0][0], "unheard"))
    expected += f"zz/{items[0][0]}\tunheard\tNA\t{items[0][0].count('/') + 1}\n"
    rows = ["item\tclass\tscore\tpairs\n"] + [
        f"{r['item']}\t{r['class']}\t{'NA' if r['score'] is None else number(r['score'])}"
        f"\t{r['pairs']}\n"
        for r in syllex.tp_items(items, data / "lang.gold", format="gold", measure=measure,
                                 **scoring)]
    assert "".join(rows) == expected


@pytest.mark.parametrize("to", ["tagged", "gold", "corpus"])
def test_syllabify_as_the_command(to):
    expected, _ = run_command("syllex-prep", "--from", "phones", "--syllabify", "--vowels",
                              KLATTESE["vowels"], "--onsets", KLATTESE["onsets"], "--to", to,
                              PHONES / "example.phones")
    assert syllex.syllabify(PHONES / "example.phones", to=to, **KLATTESE) == expected
    if to == "gold":
        assert text(syllex.syllabify(PHONES / "example.phones", **KLATTESE)) == expected


def test_syllabify_lists_and_tolerance():
    phones = "p a t r a ;eword\nS ;eword a n a ;eword\n"
    got = syllex.syllabify(phones, vowels=["a"], onsets=["p", "t", "t r", ["n"]], tolerant=True,
                           to=None)
    assert got == [["pa/tra"], ["S", "a/na"]]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        syllex.syllabify(phones, vowels="a\n", onsets="t r\n", tolerant=True)
    assert [str(w.message) for w in caught] == [
        "<text>: 1 word without a vowel kept as one syllable, the first on line 2"]


def test_ctrl_c_stops_syllabify():
    # Long enough to outlast the signal sent at once; the GIL is released
    # while it runs, and the loop looks at the signals now and then.
    phones = "p a t a ;eword s t a ;eword\n" * 1_000_000
    timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        syllex.syllabify(phones, vowels=["a"], onsets=["p", "t", "s t"], to="corpus")
    timer.join()


def test_a_long_run_of_consonants_costs_no_more_than_its_length():
    # Two syllables around 100,000 consonants: only the runs up to the
    # longest listed onset are tried, so this is immediate (it once took
    # minutes); the onset is the longest listed run that ends the stretch.
    word = "a " + "t " * 100_000 + "s t a ;eword\n"
    assert syllex.syllabify(word, vowels=["a"], onsets=["t", "s t"], to="gold") == \
        "a" + "t" * 100_000 + "/sta\n"


@pytest.mark.parametrize("path, fmt", [(DATA / "two.gold", "gold"), (DATA / "two.tmp", "corpus"),
                                       (DATA / "two.tagged", "tagged")])
def test_stats_as_the_command(path, fmt):
    expected, _ = run_command("syllex-prep", "--from", fmt, "--stats", "--json", path)
    assert syllex.stats(path, format=fmt) == json.loads(expected)


@pytest.mark.parametrize("call, exception, message", [
    (lambda: syllex.baseline("a/", kind="word"), ValueError, "kind must be"),
    (lambda: syllex.baseline("a/", kind="oracle", probability=0.2, gold="a\n"), ValueError,
     "from the gold"),
    (lambda: syllex.baseline("a/", probability=0.2), ValueError, 'serves kind "random" only'),
    (lambda: syllex.baseline("a/", kind="random", probability=1.5), ValueError, "between"),
    (lambda: syllex.baseline("a/", kind="oracle"), ValueError, "needs a gold"),
    (lambda: syllex.baseline("a/", gold="a\n"), ValueError, 'serves kind "oracle" only'),
    (lambda: syllex.baseline("a b/"), ValueError,
     r'^<text>:1: syllable "a b" \(syllable 1'),
    (lambda: syllex.tp("a//b//", threshold="absolute"), ValueError,
     "^<text>: no two syllables follow each other"),
    (lambda: syllex.tp("a/", measure="tp"), ValueError, "measure must be"),
    (lambda: syllex.tp("a/", threshold="low"), ValueError, "threshold must be"),
    (lambda: syllex.tp("a/", train_format="gold"), ValueError, "train only"),
    (lambda: syllex.tp("a/", train=DATA / "missing.tmp"), FileNotFoundError, "missing.tmp"),
    (lambda: syllex.tp_items(["a//b"], "a/"), ValueError, r'^items:1: empty syllable'),
    (lambda: syllex.tp_items(["a/b"], "a/b", measure="btp", smoothing=1), ValueError,
     r'^smoothing is of the forward TP \(ftp\), not btp$'),
    (lambda: syllex.tp_items(["a/b"], "a/b", measure="mi", score="product"), ValueError,
     r'^the product of mutual informations'),
    (lambda: syllex.tp_items(["a/b"], "a/b", score="sum"), ValueError, r'^score must be'),
    (lambda: syllex.tp_items(["a/b"], "a/b", smoothing=-1), ValueError,
     r'^smoothing must be a finite number of at least 0, not -1$'),
    (lambda: syllex.syllabify("a ;eword\ns t ;eword\n", vowels=["a"], onsets=[]), ValueError,
     r'^<text>:2: word "s t" has no vowel'),
    (lambda: syllex.syllabify("a ;eword", vowels=["a"], onsets=[], to="xml"), ValueError,
     "to must be"),
    (lambda: syllex.syllabify("a ;eword", vowels=3, onsets=[]), TypeError, ""),
    (lambda: syllex.stats(DATA / "missing.txt"), FileNotFoundError, "missing.txt"),
])
def test_errors(call, exception, message):
    with pytest.raises(exception, match=message):
        call()
