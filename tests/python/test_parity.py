"""The commands and the Python functions answer the same input alike:
accepted with the same result, or refused with the same message, the
command's options written as the function's keywords (--format tagged is
format='tagged', --prepared FILE is prepared=, --memory is memory)."""
import json
import pathlib
import re
import subprocess

import pytest

import syllex
from conftest import command

FILES = {
    "corpus.txt": "ba/bi/ku/ba/bi//\nku/ba/bi//\n",
    "gold.txt": "ba/bi ku\nba/bi\n",
    "other.txt": "ba/bi ku\nku/ba\n",
    "seg.txt": "ba bi ku\nba/bi\n",
    "tagged.txt": "b a ;esyll b i ;esyll ;eword k u ;esyll ;eword\nb a ;esyll b i ;esyll ;eword\n",
    "prepared.txt": "ba bi ku\nba bi\n",
    "wgold.txt": "babi ku\nbabi\n",
    "wseg.txt": "ba biku\nbabi\n",
    "empty.txt": "",
    "phones.txt": "p a t a ;eword s a ;eword\n",
    "novowel.txt": "p a ;eword s t ;eword\n",
    "vowels.txt": "a\n",
    "onsets.txt": "p\nt\ns t\n",
}


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("parity")
    for name, text in FILES.items():
        (folder / name).write_text(text)
    return folder


def segmentation(utterances):
    return "".join(" ".join(words) + "\n" for words in utterances)


def scores(result):
    """A dict of numbers as the command's JSON: compared as read back."""
    return ("json", result)


SYLLABIFY = ["--from", "phones", "--syllabify", "--vowels", "vowels.txt", "--onsets",
             "onsets.txt"]


def syllabify(f, name, **options):
    return syllex.syllabify(f(name), vowels=f("vowels.txt"), onsets=f("onsets.txt"), **options)


# id, the command's arguments (file names are the fixture's), the function
# (f names a file of the fixture), and how its result is written as the
# command writes its own.
CASES = [
    # syllex-segment and learn()
    ("segment corpus", ["syllex-segment", "-q", "corpus.txt"],
     lambda f: syllex.learn(f("corpus.txt")).segmentation_text(), None),
    ("segment gold", ["syllex-segment", "-q", "--format", "gold", "gold.txt"],
     lambda f: syllex.learn(f("gold.txt"), format="gold").segmentation_text(), None),
    ("segment tagged", ["syllex-segment", "-q", "--format", "tagged", "tagged.txt"],
     lambda f: syllex.learn(f("tagged.txt"), format="tagged").segmentation_text(), None),
    ("segment prepared", ["syllex-segment", "-q", "--format", "wordseg-prepared", "prepared.txt"],
     lambda f: syllex.learn(f("prepared.txt"), format="wordseg-prepared").segmentation_text(),
     None),
    ("segment empty", ["syllex-segment", "-q", "empty.txt"],
     lambda f: syllex.learn(f("empty.txt")), None),
    ("segment gold as corpus", ["syllex-segment", "-q", "gold.txt"],
     lambda f: syllex.learn(f("gold.txt")), None),
    ("segment tagged as gold", ["syllex-segment", "-q", "--format", "gold", "tagged.txt"],
     lambda f: syllex.learn(f("tagged.txt"), format="gold"), None),
    ("segment corpus as tagged", ["syllex-segment", "-q", "--format", "tagged", "gold.txt"],
     lambda f: syllex.learn(f("gold.txt"), format="tagged"), None),
    ("segment target", ["syllex-segment", "-q", "--target", "tu//pi", "corpus.txt"],
     lambda f: syllex.learn(f("corpus.txt"), targets=["tu//pi"]), None),
    ("segment memory beyond", ["syllex-segment", "-q", "--memory", "2147483648", "corpus.txt"],
     lambda f: syllex.learn(f("corpus.txt"), memory=2**31), None),
    ("segment memory below", ["syllex-segment", "-q", "--focus", "-1", "corpus.txt"],
     lambda f: syllex.learn(f("corpus.txt"), focus=-1), None),
    ("segment parameters", ["syllex-segment", "-q", "--params", "gold.txt", "corpus.txt"],
     lambda f: syllex.read_parameters(f("gold.txt")), None),
    # syllex-eval and evaluate()
    ("eval", ["syllex-eval", "--json", "seg.txt", "gold.txt"],
     lambda f: syllex.evaluate(f("seg.txt"), f("gold.txt")), scores),
    ("eval tagged gold", ["syllex-eval", "--json", "--gold-format", "tagged", "seg.txt",
                          "tagged.txt"],
     lambda f: syllex.evaluate(f("seg.txt"), f("tagged.txt"), gold_format="tagged"), scores),
    ("eval wordseg", ["syllex-eval", "--json", "--text-format", "wordseg-gold", "--gold-format",
                      "wordseg-gold", "--prepared", "prepared.txt", "wseg.txt", "wgold.txt"],
     lambda f: syllex.evaluate(f("wseg.txt"), f("wgold.txt"), text_format="wordseg-gold",
                               gold_format="wordseg-gold", prepared=f("prepared.txt")), scores),
    ("eval wordseg gold beside", ["syllex-eval", "--json", "--gold-format", "wordseg-gold",
                                  "seg.txt", "wgold.txt"],
     lambda f: syllex.evaluate(f("seg.txt"), f("wgold.txt"), gold_format="wordseg-gold"),
     scores),
    ("eval tagged read as gold", ["syllex-eval", "seg.txt", "tagged.txt"],
     lambda f: syllex.evaluate(f("seg.txt"), f("tagged.txt")), None),
    ("eval different", ["syllex-eval", "seg.txt", "other.txt"],
     lambda f: syllex.evaluate(f("seg.txt"), f("other.txt")), None),
    ("eval empty", ["syllex-eval", "empty.txt", "gold.txt"],
     lambda f: syllex.evaluate(f("empty.txt"), f("gold.txt")), None),
    ("eval wordseg misaligned", ["syllex-eval", "--text-format", "wordseg-gold", "wgold.txt",
                                 "other.txt"],
     lambda f: syllex.evaluate(f("wgold.txt"), f("other.txt"), text_format="wordseg-gold"),
     None),
    # syllex-prep and convert(), stats()
    ("prep gold", ["syllex-prep", "--from", "gold", "--to", "corpus", "gold.txt"],
     lambda f: syllex.convert(f("gold.txt"), format="gold", to="corpus"), None),
    ("prep tagged", ["syllex-prep", "--from", "tagged", "--to", "gold", "tagged.txt"],
     lambda f: syllex.convert(f("tagged.txt"), format="tagged", to="gold"), None),
    ("prep to prepared", ["syllex-prep", "--from", "gold", "--to", "wordseg-prepared",
                          "gold.txt"],
     lambda f: syllex.convert(f("gold.txt"), format="gold", to="wordseg-prepared"), None),
    ("prep to wordseg gold", ["syllex-prep", "--from", "tagged", "--to", "wordseg-gold",
                              "tagged.txt"],
     lambda f: syllex.convert(f("tagged.txt"), format="tagged", to="wordseg-gold"), None),
    ("prep from wordseg gold", ["syllex-prep", "--from", "wordseg-gold", "--prepared",
                                "prepared.txt", "--to", "gold", "wgold.txt"],
     lambda f: syllex.convert(f("wgold.txt"), format="wordseg-gold", to="gold",
                              prepared=f("prepared.txt")), None),
    ("prep from prepared", ["syllex-prep", "--from", "wordseg-prepared", "--to", "corpus",
                            "prepared.txt"],
     lambda f: syllex.convert(f("prepared.txt"), format="wordseg-prepared", to="corpus"), None),
    ("prep no words", ["syllex-prep", "--from", "corpus", "--to", "wordseg-gold", "corpus.txt"],
     lambda f: syllex.convert(f("corpus.txt"), format="corpus", to="wordseg-gold"), None),
    ("prep no syllables", ["syllex-prep", "--from", "wordseg-gold", "--to", "gold", "wgold.txt"],
     lambda f: syllex.convert(f("wgold.txt"), format="wordseg-gold", to="gold"), None),
    ("prep empty", ["syllex-prep", "--from", "gold", "empty.txt"],
     lambda f: syllex.convert(f("empty.txt"), format="gold", to="corpus"), None),
    ("prep tagged read as gold", ["syllex-prep", "--from", "gold", "tagged.txt"],
     lambda f: syllex.convert(f("tagged.txt"), format="gold", to="corpus"), None),
    ("stats gold", ["syllex-prep", "--stats", "--json", "--from", "gold", "gold.txt"],
     lambda f: syllex.stats(f("gold.txt"), format="gold"), scores),
    ("stats corpus", ["syllex-prep", "--stats", "--json", "--from", "corpus", "corpus.txt"],
     lambda f: syllex.stats(f("corpus.txt")), scores),
    ("stats wordseg gold", ["syllex-prep", "--stats", "--json", "--from", "wordseg-gold",
                            "--prepared", "prepared.txt", "wgold.txt"],
     lambda f: syllex.stats(f("wgold.txt"), format="wordseg-gold", prepared=f("prepared.txt")),
     scores),
    ("stats empty", ["syllex-prep", "--stats", "--from", "corpus", "empty.txt"],
     lambda f: syllex.stats(f("empty.txt")), None),
    # syllex-baseline and baseline()
    ("baseline random", ["syllex-baseline", "--kind", "random", "--probability", "0.3",
                         "--seed", "7", "corpus.txt"],
     lambda f: syllex.baseline(f("corpus.txt"), kind="random", probability=0.3, seed=7),
     segmentation),
    ("baseline oracle", ["syllex-baseline", "--kind", "oracle", "--gold", "gold.txt",
                         "corpus.txt"],
     lambda f: syllex.baseline(f("corpus.txt"), kind="oracle", gold=f("gold.txt")),
     segmentation),
    ("baseline oracle wordseg", ["syllex-baseline", "--kind", "oracle", "--gold", "wgold.txt",
                                 "--gold-format", "wordseg-gold", "corpus.txt"],
     lambda f: syllex.baseline(f("corpus.txt"), kind="oracle", gold=f("wgold.txt"),
                               gold_format="wordseg-gold"), segmentation),
    ("baseline empty", ["syllex-baseline", "empty.txt"],
     lambda f: syllex.baseline(f("empty.txt")), None),
    ("baseline seed", ["syllex-baseline", "--kind", "random", "--seed", "18446744073709551616",
                       "corpus.txt"],
     lambda f: syllex.baseline(f("corpus.txt"), kind="random", seed=2**64), None),
    # syllex-prep --syllabify and syllabify()
    ("syllabify", ["syllex-prep", *SYLLABIFY, "--to", "gold", "phones.txt"],
     lambda f: syllabify(f, "phones.txt", to="gold"), None),
    ("syllabify to prepared", ["syllex-prep", *SYLLABIFY, "--to", "wordseg-prepared",
                               "phones.txt"],
     lambda f: syllabify(f, "phones.txt", to="wordseg-prepared"), None),
    ("syllabify vowelless", ["syllex-prep", *SYLLABIFY, "--to", "gold", "novowel.txt"],
     lambda f: syllabify(f, "novowel.txt", to="gold"), None),
]


def as_keywords(message):
    """A command's message with its options written as Python's keywords."""
    message = message.replace("--prepared FILE", "prepared=").replace("--tolerant", "tolerant=True")
    message = re.sub(r"--target: ", "targets: ", message)
    message = re.sub(r"--from ([a-z-]+)", r"format='\1'", message)
    message = re.sub(r"--([a-z][a-z-]*) ([a-z][a-z-]*)\b",
                     lambda m: f"{m[1].replace('-', '_')}='{m[2]}'", message)
    return re.sub(r"--([a-z][a-z-]*): ", lambda m: m[1].replace("-", "_") + ": ", message)


@pytest.mark.parametrize("name, arguments, call, write", CASES, ids=[c[0] for c in CASES])
def test_the_command_and_the_function_answer_alike(files, name, arguments, call, write):
    ran = subprocess.run([str(command(arguments[0])), *arguments[1:]], cwd=files,
                         capture_output=True, text=True, errors="surrogateescape")
    try:
        result, error = call(lambda file: files / file), None
    except (ValueError, TypeError) as e:
        result, error = None, str(e)
    if ran.returncode == 0:
        assert error is None, f"the command accepts, the function refuses: {error}"
        written = write(result) if write else result
        if isinstance(written, tuple):
            assert written[1] == json.loads(ran.stdout)
        else:
            assert written == ran.stdout
    else:
        assert error is not None, f"the command refuses: {ran.stderr}"
        told = ran.stderr.splitlines()[0].split(": ", 1)[1]
        # The command names the files as given, relative to its folder.
        assert as_keywords(told) == error.replace(f"{files}/", "")


def test_the_bundled_examples_through_wordseg_s_texts_and_back():
    four = pathlib.Path(__file__).parents[2] / "examples" / "four_words" / "gold.txt"
    phones = pathlib.Path(__file__).parents[2] / "examples" / "phones"
    tagged = syllex.syllabify(phones / "example.phones", vowels=phones / "klattese.vowels",
                              onsets=phones / "klattese.onsets", to="tagged")
    for source, text in (("gold", four.read_text()), ("tagged", tagged)):
        prepared = syllex.convert(text, format=source, to="wordseg-prepared")
        gold = syllex.convert(text, format=source, to="wordseg-gold")
        # The prepared text may come as its lines, as f.readlines() gives them.
        back = syllex.convert(gold, format="wordseg-gold", to="gold",
                              prepared=prepared.splitlines(keepends=True))
        assert back == syllex.convert(text, format=source, to="gold")
        assert syllex.convert(prepared, format="wordseg-prepared", to="corpus") == \
            syllex.convert(text, format=source, to="corpus")


def test_lines_read_from_a_file_are_the_file(files):
    with open(files / "gold.txt") as lines:
        assert syllex.learn(lines.readlines(), format="gold").segmentation_text() == \
            syllex.learn(files / "gold.txt", format="gold").segmentation_text()
    with open(files / "seg.txt") as text, open(files / "gold.txt") as gold:
        assert syllex.evaluate(text, gold) == syllex.evaluate(files / "seg.txt", files / "gold.txt")
    assert syllex.stats(FILES["corpus.txt"].splitlines()) == syllex.stats(files / "corpus.txt")


def test_word_outcomes_are_the_summary_of_syllex_eval(files):
    subprocess.run([str(command("syllex-eval")), "--summary", "summary.json", "-o", "/dev/null",
                    "seg.txt", "gold.txt"], cwd=files, check=True)
    summary = json.loads((files / "summary.json").read_text())
    frame = syllex.word_outcomes(files / "seg.txt", files / "gold.txt")
    assert frame.to_dict("records") == summary["words"]
    assert list(frame.columns) == ["word", "correct", "over", "under", "mis"]
