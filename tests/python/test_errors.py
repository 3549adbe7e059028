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


# Mistakes users made, per function: each a clear refusal that names the
# argument, the file and line, or what was expected.
CASES += [
    ("memory not whole", lambda: syllex.learn("a/", memory=100.5), TypeError,
     r"^memory must be an int, not float \(100\.5\)$"),
    ("memory beyond the engine", lambda: syllex.learn("a/", memory=2**31), ValueError,
     "^memory: 2147483648 is out of range: it must lie between 0 and 2147483647$"),
    ("memory 1e20", lambda: syllex.Learner(memory=1e20), TypeError, "^memory must be an int"),
    ("focus inf", lambda: syllex.learn("a/", focus=float("inf")), TypeError,
     r"^focus must be an int, not float \(inf\)$"),
    ("memory a bool", lambda: syllex.learn("a/", memory=True), TypeError,
     "^memory must be an int, not bool"),
    ("a keyword mistyped", lambda: syllex.learn("a/", memroy=3), TypeError,
     r"^learn\(\) got an unexpected keyword argument 'memroy' \(did you mean 'memory'\?\)$"),
    ("a keyword of another function",
     lambda: syllex.evaluate([["a"]] * 1000, [["a"]] * 1000, format="tagged"), TypeError,
     r"^evaluate\(\) got an unexpected keyword argument 'format' \(did you mean "
     r"'text_format' or 'gold_format'\?\)$"),
    ("a format of the wrong type", lambda: syllex.stats("a/", format=3), TypeError,
     r"^format must be a str, not int \(3\)$"),
    ("a format mistyped", lambda: syllex.learn("a/", format="glod"), ValueError,
     r'not "glod" \(did you mean "gold"\?\)$'),
    ("a format read beside another only", lambda: syllex.learn("a/", format="wordseg-gold"),
     ValueError, r'^format must be "corpus", "gold", "tagged" or "wordseg-prepared"'),
    ("a seed below 0", lambda: syllex.baseline("a/b/", kind="random", seed=-1), ValueError,
     '^seed: "-1" is not a decimal integer of 0 or more$'),
    ("a seed beyond 2^64", lambda: syllex.baseline("a/b/", kind="random", seed=2**64),
     ValueError, "^seed: 18446744073709551616 is out of range"),
    ("a path that does not exist", lambda: syllex.learn("data/corpus.txt"), ValueError,
     r'^corpus "data/corpus\.txt" looks like a path but a str is read as text: pass '
     r'pathlib\.Path\("data/corpus\.txt"\) to read the file$'),
    ("a path as bytes", lambda: syllex.baseline(b"/path/corpus.tmp"), ValueError,
     r'^corpus "/path/corpus\.tmp" looks like a path'),
    ("a path to stats", lambda: syllex.stats("./gold.txt", format="gold"), ValueError,
     "looks like a path"),
    ("an empty corpus to stats", lambda: syllex.stats(""), ValueError,
     "^<text>: holds no syllable: it is empty or blank$"),
    ("an empty corpus to baseline", lambda: syllex.baseline(b""), ValueError,
     "^<text>: holds no syllable"),
    ("an empty list to tp", lambda: syllex.tp([]), ValueError, "^<text>: holds no syllable"),
    ("an empty corpus to convert", lambda: syllex.convert("\n", format="gold", to="corpus"),
     ValueError, "^<text>: holds no syllable"),
    ("a line feed inside a line", lambda: syllex.learn(["a/\nb/", "c/"]), ValueError,
     "^corpus:1: the line holds a line feed before its end, which would split it$"),
    ("a line of the wrong type", lambda: syllex.learn(["a/", 3]), TypeError,
     "^corpus: line 2 must be a str, not int$"),
    ("a target with an empty syllable", lambda: syllex.learn("pa/bi/", targets=["tu//pi"]),
     ValueError, '^targets: target "tu//pi" holds an empty syllable$'),
    ("an empty target", lambda: syllex.Learner(targets=[""]), ValueError,
     "^targets: an empty target$"),
    ("test items with commas", lambda: syllex.learn("a/").test_items(["yuw,word"]), ValueError,
     r'^items:1: item "yuw,word" holds a comma'),
    ("a test item and its class in one str", lambda: syllex.learn("a/").test_items(["a\tword"]),
     ValueError, r'^items:1: item "a\\tword" holds a blank|^items:1: item "a\tword" holds'),
    ("a conversion without its ends", lambda: syllex.convert("a/"), TypeError,
     r"^convert\(\) missing required argument 'format'$"),
    ("a conversion that invents words",
     lambda: syllex.convert("a/b/", format="corpus", to="gold"), ValueError,
     "^the corpus format marks no words, so it has no gold format$"),
    ("a conversion to phones", lambda: syllex.convert("a b\n", format="gold", to="tagged"),
     ValueError, "^to='tagged' writes the phones of each syllable"),
    ("wordseg gold alone", lambda: syllex.convert("ab c\n", format="wordseg-gold", to="gold"),
     ValueError, "^<text>: the wordseg-gold format does not mark the syllables of its words: "
                 "give prepared="),
    ("wordseg gold that the syllables do not spell",
     lambda: syllex.convert("abc\n", format="wordseg-gold", to="gold", prepared="a b\n"),
     ValueError, r'^<text>:1: word "abc" goes on past the end of utterance 1 of <prepared>:1$'),
    ("prepared for another format",
     lambda: syllex.stats("a/", format="corpus", prepared="a\n"), ValueError,
     "^prepared serves format='wordseg-gold' only$"),
    ("parameters from a gold file", lambda: syllex.read_parameters(DATA / "two.gold"),
     ValueError, r"two\.gold:5: the memory's capacity must be a whole number of bits, not "
                 r"a blank line: is this a parameter file \(param03\.tmp\)\?$"),
    ("tolerance of the wrong type",
     lambda: syllex.syllabify("a ;eword", vowels=["a"], onsets=[], tolerant="yes"), TypeError,
     "^tolerant must be a bool, not str$"),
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
    # Said where the caller called, not inside the package's wrappers.
    assert [w.filename for w in caught] == [__file__]
    assert run.messages == ["ERREUR : le tableau timeCourse depasse la borne sup.",
                            'the message "ERREUR : le tableau timeCourse depasse la borne sup." '
                            "came 4 times"]
