# The package syllex: the compiled module _syllex, whose names, docs and
# version it re-exports as its own; the shipped experiment definitions in
# experiments/; and pure-Python modules beside this file (figures, report,
# progress, tables, atomic).
import importlib.resources as _resources
import os as _os
import pathlib as _pathlib
import re as _re

from . import _syllex
from ._arguments import check_arguments

# Argument errors that name the argument, before the names are taken.
check_arguments(_syllex)

from ._syllex import *  # noqa: F401,F403,E402
from . import progress as _progress  # noqa: E402

__doc__ = _syllex.__doc__
__version__ = _syllex.__version__

# A definition's name, as the commands take it (experiment_file.h,
# isDefinitionName): letters, digits, '.', '_' and '-', not . or .. and
# without the .yaml ending. No YAML definition is such a text.
_DEFINITION_NAME = _re.compile(r"(?!\.\.?$)(?!.*\.ya?ml$)[A-Za-z0-9._-]+")


def experiments_folder():
    """The folder of the shipped experiment definitions (NAME.yaml)."""
    return _resources.files(__name__) / "experiments"


def shipped_experiments():
    """The names of the shipped experiment definitions, sorted."""
    return sorted(entry.name[:-5] for entry in experiments_folder().iterdir()
                  if entry.name.endswith(".yaml") and _DEFINITION_NAME.fullmatch(entry.name[:-5]))


def _definition(item):
    """A shipped definition's name as the path of its file; anything else as
    it is (a str of YAML text is a definition itself)."""
    if isinstance(item, str) and _DEFINITION_NAME.fullmatch(item):
        path = experiments_folder() / f"{item}.yaml"
        if not path.is_file():
            raise ValueError(f"{item}: no shipped experiment definition of that name (shipped: "
                             f"{', '.join(shipped_experiments())}); a str of YAML text is a "
                             "definition itself, an os.PathLike a file")
        return _pathlib.Path(_os.fspath(path))
    return item


def experiment(definitions, *, progress=None, **options):
    if not isinstance(definitions, (str, bytes, _os.PathLike)):
        try:
            definitions = [_definition(item) for item in definitions]
        except TypeError:
            pass  # not a list: the compiled module says what it takes
    else:
        definitions = _definition(definitions)
    with _progress.reporting(progress, "learners"):
        return _syllex.experiment(definitions, **options)


experiment.__wrapped__ = _syllex.experiment
experiment.__doc__ = _syllex.experiment.__doc__.replace(
    "experiment(definitions, *, ", "experiment(definitions, *, progress=None, ", 1) + """

A definition may also be the name of a shipped one ('frank2010';
shipped_experiments() lists them). progress: a bar of the learners done at a
terminal or in a notebook (None, the default), always (True) or never
(False); see syllex.progress."""


def learn(corpus, *, progress=None, **options):
    with _progress.reporting(progress, "syllables", delay=1.0):
        return _syllex.learn(corpus, **options)


learn.__wrapped__ = _syllex.learn
learn.__doc__ = _syllex.learn.__doc__.replace(
    "learn(corpus, *, ", "learn(corpus, *, progress=None, ", 1) + """

progress: a bar of the syllables learnt, for a call over a second long, at a
terminal or in a notebook (None, the default), always (True) or never
(False); see syllex.progress."""


def score_names():
    """The scores of evaluate() and syllex-eval, in their order."""
    return list(_syllex._score_names())


def choices(what):
    """The names a choice of the library takes, in its order: 'measure' and
    'threshold' (tp), 'format' (of a corpus read alone), 'segmentation'
    (learn) or 'baseline' (its kinds)."""
    names = _syllex._choices()
    if what not in names:
        raise ValueError(f"{what}: no such choice (choices: {', '.join(names)})")
    return list(names[what])
