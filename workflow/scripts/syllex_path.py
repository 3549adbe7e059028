"""The package syllex's pure-Python modules (figures, report, atomic,
tables), imported from the source tree beside the workflow: they need no
compiled module. Import this first, then them."""
import os
import sys

FOLDER = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "python", "syllex")
if FOLDER not in sys.path:
    sys.path.insert(0, FOLDER)
