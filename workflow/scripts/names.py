"""Names the library owns, asked of the Python module syllex rather than
restated: the scores of syllex-eval, the TP measures and thresholds, the
segmentation modes, the corpus formats and the baseline kinds.

The module is the one built beside the commands (BIN/syllex.py of a build
folder), or else the installed package.
"""
import functools
import os
import sys

from checks import ConfigError


@functools.lru_cache(maxsize=None)
def module(bin_folder=""):
    if bin_folder and os.path.isfile(os.path.join(bin_folder, "syllex.py")):
        sys.path.insert(0, os.path.abspath(bin_folder))
    try:
        import syllex
        syllex.choices  # noqa: B018 (a module older than the workflow lacks it)
    except (ImportError, AttributeError) as error:
        raise ConfigError(f"the workflow takes the names of scores and measures from the Python "
                          f"module syllex, which cannot be imported ({error}); build it beside "
                          "the commands (make, with Debian's pybind11-dev) or install "
                          "it") from None
    return syllex


def scores(bin_folder=""):
    return module(bin_folder).score_names()


def choices(what, bin_folder=""):
    return module(bin_folder).choices(what)
