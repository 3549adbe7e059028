"""Every hint a refusal gives names what its reader types, and following it
works: a command's option (--format tagged, --from gold, --gold-format tagged,
--prepared FILE, --tolerant, a mistyped option's right name, a syllex-prep
conversion) or a Python function's keyword (format='tagged', prepared=,
tolerant=True, a mistyped keyword's right name, pathlib.Path(...),
syllex.convert(...)). Each case below is refused; the hint its message gives
is then followed, and the run must succeed."""
import pathlib
import re
import subprocess

import pytest

import syllex
from conftest import command
from test_parity import FILES


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("hints")
    for name, text in FILES.items():
        (folder / name).write_text(text)
    (folder / "prepared.gold").write_text(FILES["gold.txt"])
    return folder


SYLLABIFY = ["--from", "phones", "--syllabify", "--vowels", "vowels.txt", "--onsets",
             "onsets.txt"]

# Each refused, each with a hint.
COMMANDS = [
    ["syllex-segment", "-q", "gold.txt"],
    ["syllex-segment", "-q", "tagged.txt"],
    ["syllex-segment", "-q", "prepared.txt"],
    ["syllex-segment", "-q", "--format", "gold", "tagged.txt"],
    ["syllex-segment", "-q", "--format", "tagged", "gold.txt"],
    ["syllex-segment", "-q", "--format", "tagged", "prepared.txt"],
    ["syllex-segment", "-q", "--format", "gold", "corpus.txt"],
    ["syllex-segment", "-q", "--format", "wordseg-prepared", "gold.txt"],
    ["syllex-segment", "-q", "--format", "wordseg-prepared", "corpus.txt"],
    ["syllex-segment", "-q", "--memroy", "40", "corpus.txt"],
    ["syllex-baseline", "tagged.txt"],
    ["syllex-baseline", "--kind", "oracle", "--gold", "tagged.txt", "corpus.txt"],
    ["syllex-eval", "seg.txt", "tagged.txt"],
    ["syllex-eval", "tagged.txt", "gold.txt"],
    ["syllex-eval", "--text-format", "wordseg-gold", "--gold-format", "wordseg-gold",
     "wseg.txt", "wgold.txt"],
    ["syllex-eval", "--jsno", "seg.txt", "gold.txt"],
    ["syllex-prep", "tagged.txt"],
    ["syllex-prep", "--from", "corpus", "--stats", "gold.txt"],
    ["syllex-prep", "--from", "tagged", "gold.txt"],
    ["syllex-prep", "--from", "wordseg-gold", "wgold.txt"],
    ["syllex-prep", "--from", "wordseg-gold", "--prepared", "prepared.gold", "wgold.txt"],
    ["syllex-prep", *SYLLABIFY, "novowel.txt"],
    ["syllex-tp", "gold.txt"],
    ["syllex-tp", "--train", "gold.txt", "corpus.txt"],
    ["syllex-lang", "--word", "pa/bi,ku/ga"],
]


def run(folder, arguments):
    return subprocess.run([str(command(arguments[0])), *arguments[1:]], cwd=folder,
                          capture_output=True, text=True)


def follow(folder, arguments, message):
    """The arguments with the message's hint followed."""
    if m := re.search(r"\((syllex-prep [^)]*)\)", message):
        # Convert the prepared text first, then give the converted one.
        given = arguments[arguments.index("--prepared") + 1]
        converted = run(folder, m[1].split() + [given, "-o", "converted.txt"])
        assert converted.returncode == 0, converted.stderr
        arguments = list(arguments)
        arguments[arguments.index("--prepared") + 1] = "converted.txt"
        return arguments
    if "give --prepared FILE" in message:
        return [*arguments[:-1], "--prepared", "prepared.txt", arguments[-1]]
    if m := re.search(r"\((--tolerant) keeps", message):
        return [*arguments[:-1], m[1], arguments[-1]]
    if m := re.search(r"(--[a-z-]+): no such option \(did you mean (--[a-z-]+)\?\)", message):
        return [m[2] if a == m[1] else a for a in arguments]
    m = re.search(r"(?:with |\()(--[a-z-]+) ([a-z-]+)", message)
    assert m, f"no hint in: {message}"
    option, value = m[1], m[2]
    if option in arguments:
        arguments = list(arguments)
        arguments[arguments.index(option) + 1] = value
        return arguments
    return [*arguments[:-1], option, value, arguments[-1]]


@pytest.mark.parametrize("arguments", COMMANDS, ids=[" ".join(a) for a in COMMANDS])
def test_following_a_command_s_hint_works(files, arguments):
    refused = run(files, arguments)
    assert refused.returncode != 0
    message = refused.stderr.splitlines()[0]
    followed = follow(files, arguments, message)
    done = run(files, followed)
    assert done.returncode == 0, f"{message}\n{' '.join(followed)}: {done.stderr}"


def f(name):
    return pathlib.Path(name)


# Each refused, each with a hint; the call and its keywords, taken apart so
# that the hint can change them.
FUNCTIONS = [
    (syllex.learn, ["gold.txt"], {}),
    (syllex.learn, ["tagged.txt"], {"format": "gold"}),
    (syllex.learn, ["prepared.txt"], {}),
    (syllex.learn, ["corpus.txt"], {"format": "gold"}),
    (syllex.learn, ["corpus.txt"], {"memroy": 40}),
    (syllex.learn, ["path:corpus.txt"], {}),
    (syllex.stats, ["gold.txt"], {}),
    (syllex.stats, ["wgold.txt"], {"format": "wordseg-gold"}),
    (syllex.baseline, ["corpus.txt"], {"kind": "oracle", "gold": f("tagged.txt")}),
    (syllex.evaluate, ["seg.txt", "tagged.txt"], {}),
    (syllex.evaluate, ["tagged.txt", "gold.txt"], {}),
    (syllex.evaluate, ["seg.txt", "gold.txt"], {"format": "gold"}),
    (syllex.evaluate, ["wseg.txt", "wgold.txt"],
     {"text_format": "wordseg-gold", "gold_format": "wordseg-gold"}),
    (syllex.word_outcomes, ["seg.txt", "tagged.txt"], {}),
    (syllex.convert, ["tagged.txt"], {"format": "gold", "to": "corpus"}),
    (syllex.convert, ["wgold.txt"], {"format": "wordseg-gold", "to": "gold",
                                     "prepared": f("prepared.gold")}),
    (syllex.syllabify, ["novowel.txt"], {"vowels": f("vowels.txt"), "onsets": f("onsets.txt")}),
    (syllex.Learner, [], {"focs": 3}),
    (syllex.tp, ["corpus.txt"], {"train": f("gold.txt")}),
    (syllex.tp_items, [], {"items": ["ba/bi"], "train": f("tagged.txt")}),
]


def call_in(folder, function, arguments, keywords):
    def value(a):
        # "path:NAME" is the path as a str, the mistake the hint answers.
        return str(folder / a[5:]) if a.startswith("path:") else folder / a
    resolved = {k: folder / v if isinstance(v, pathlib.Path) else v for k, v in keywords.items()}
    return function(*map(value, arguments), **resolved)


def follow_keyword(folder, arguments, keywords, message):
    keywords = dict(keywords)
    if m := re.search(r"pass pathlib\.Path\(\"(.*)\"\)", message):
        return [a.replace("path:", "") for a in arguments], keywords
    if m := re.search(r"syllex\.convert\(prepared, to='([a-z-]+)', format='([a-z-]+)'\)", message):
        keywords["prepared"] = syllex.convert(folder / keywords["prepared"], to=m[1],
                                              format=m[2])
        return arguments, keywords
    if "give prepared=" in message:
        keywords["prepared"] = f("prepared.txt")
        return arguments, keywords
    if m := re.search(r"argument '(\w+)' \(did you mean '(\w+)'(?: or '(\w+)')?\?\)", message):
        keywords[m[2]] = keywords.pop(m[1])
        return arguments, keywords
    if "tolerant=True" in message:
        keywords["tolerant"] = True
        return arguments, keywords
    m = re.search(r"(\w+)='([a-z-]+)'", message)
    assert m, f"no hint in: {message}"
    keywords[m[1]] = m[2]
    return arguments, keywords


@pytest.mark.parametrize("function, arguments, keywords", FUNCTIONS,
                         ids=[f"{c[0].__name__}{c[1]}{c[2]}" for c in FUNCTIONS])
def test_following_a_function_s_hint_works(files, function, arguments, keywords):
    with pytest.raises((ValueError, TypeError)) as refused:
        call_in(files, function, arguments, keywords)
    message = str(refused.value)
    arguments, keywords = follow_keyword(files, arguments, keywords, message)
    call_in(files, function, arguments, keywords)
