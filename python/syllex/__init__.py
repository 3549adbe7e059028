# The package syllex: the compiled module _syllex, whose names, docs and
# version it re-exports as its own, and the shipped experiment definitions in
# experiments/. Pure-Python modules of the package sit beside this file.
from . import _syllex
from ._arguments import check_arguments

# Argument errors that name the argument, before the names are taken.
check_arguments(_syllex)

from ._syllex import *  # noqa: F401,F403,E402

__doc__ = _syllex.__doc__
__version__ = _syllex.__version__
