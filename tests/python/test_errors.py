"""Errors become Python exceptions with the messages of the commands."""
import os

import pytest

import syllex
from conftest import DATA

CASES = [
    # what, call, exception, message (a regular expression)
    ("missing file", lambda: syllex.learn(DATA / "missing.tmp"), FileNotFoundError, "missing.tmp"),
    ("directory", lambda: syllex.learn(DATA), IsADirectoryError, "data"),
    ("blank in a syllable", lambda: syllex.learn("ba/b i//"), ValueError,
     r'^<text>:1: syllable "b i" \(syllable 2 of the corpus\) holds a blank: this looks like '
     r"the gold format"),
    ("malformed tagged", lambda: syllex.learn(DATA / "two.gold", format="tagged"), ValueError,
     r"two\.gold:1: "),
    ("unknown format", lambda: syllex.learn("a/", format="csv"), ValueError, "csv"),
    ("unknown segmentation", lambda: syllex.learn("a/", segmentation="both"), ValueError,
     "both"),
    ("corpus of no kind", lambda: syllex.learn(3), TypeError, "os.PathLike"),
    ("targets as one string", lambda: syllex.learn("a/", targets="a/"), TypeError, "targets"),
    ("a target not a str", lambda: syllex.learn("a/", targets=[3]), TypeError, "target"),
    ("positional options", lambda: syllex.learn("a/", "gold"), TypeError, ""),
    ("too many syllables", lambda: syllex.learn("".join(f"s{i}/" for i in range(10000))),
     ValueError, r"^<text>: 10000 distinct syllables, more than the 9999"),
    ("test item with an empty syllable",
     lambda: syllex.learn("a/").test_items(["a", "a//b"]), ValueError,
     r'^items:2: empty syllable in item "a//b"'),
    ("test item of three fields", lambda: syllex.learn("a/").test_items([("a", "w", "x")]),
     ValueError, "test item 1"),
    ("utterance count differs", lambda: syllex.evaluate(["a b"], ["a b", "c"]), ValueError,
     "^text"),
    ("syllables differ", lambda: syllex.evaluate(["a b"], ["a c"]), ValueError, "^text:1: "),
    ("word with a blank", lambda: syllex.evaluate([["a b"]], [["a", "b"]]), ValueError,
     "^text:1: word 1 holds a blank"),
    ("empty word", lambda: syllex.evaluate([["a", ""]], [["a"]]), ValueError,
     "^text:1: word 2 is empty"),
    ("utterance with a line feed", lambda: syllex.evaluate(["a\nb"], ["a", "b"]), ValueError,
     "^text:1: the line holds a line feed before its end"),
    ("gold file missing", lambda: syllex.evaluate(["a"], DATA / "missing.txt"),
     FileNotFoundError, "missing.txt"),
    ("feed of a bad corpus", lambda: syllex.Learner().feed("a b/"), ValueError, "^<text>:1: "),
    ("feed of a missing file", lambda: syllex.Learner().feed(DATA / "none"), FileNotFoundError,
     "none"),
    ("negative memory", lambda: syllex.learn("a/", memory=-5), ValueError,
     "^memory: -5 is out of range: it must lie between 0 and 2147483647$"),
    ("negative focus", lambda: syllex.Learner(focus=-1), ValueError,
     "^focus: -1 is out of range: it must lie between 0 and 2147483647$"),
    ("a path given as str", lambda: syllex.learn(str(DATA / "two.tmp")), ValueError,
     r"names a file but a str is read as text: pass pathlib\.Path\("),
    ("a relative path given as str",
     lambda: syllex.Learner().feed(os.path.relpath(DATA / "two.gold")), ValueError,
     r'^corpus ".*two\.gold" names a file'),
    ("a gold text read as a corpus", lambda: syllex.learn("hir D^ kI/ti\n"), ValueError,
     r"looks like the gold format, words separated by blanks \(format='gold'\)"),
    ("a tagged text read as gold", lambda: syllex.learn("y uw ;esyll ;eword\n", format="gold"),
     ValueError, r'^<text>:1: ";esyll" marks the tagged format: read this input with '
     r"format='tagged'$"),
]


@pytest.mark.parametrize("what, call, error, message", CASES, ids=[c[0] for c in CASES])
def test_errors(what, call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_too_many_syllables_fed_are_refused_at_the_first_step():
    learner = syllex.Learner()
    learner.feed("".join(f"s{i}/" for i in range(5000)))
    learner.feed("".join(f"t{i}/" for i in range(5000)))
    with pytest.raises(ValueError, match="10000 distinct syllables"):
        learner.run()


def test_a_message_the_engine_repeats_is_one_warning_with_its_count():
    # Fewer than ten ids with a target: every value the target records
    # overflows its empty block.
    with pytest.warns(RuntimeWarning) as caught:
        run = syllex.learn("a/b/a/b//", targets=["a/b"])
    messages = [str(w.message) for w in caught]
    assert messages == ["ERREUR : le tableau timeCourse depasse la borne sup. (came 4 times)"]
    assert run.messages == ["ERREUR : le tableau timeCourse depasse la borne sup.",
                            'the message "ERREUR : le tableau timeCourse depasse la borne sup." '
                            "came 4 times"]
