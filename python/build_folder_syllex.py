"""The package syllex for PYTHONPATH=<build folder>.

The package's own folder cannot sit in the build folder's top, where the
program syllex is: it is laid out in python/syllex/ there. Imported as
syllex, this file loads that folder as the package and puts the package in its
own place, so that `import syllex` gives the package itself.
"""
import importlib.util
import os
import sys

_folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "python", "syllex")
_spec = importlib.util.spec_from_file_location(
    __name__, os.path.join(_folder, "__init__.py"), submodule_search_locations=[_folder])
_package = importlib.util.module_from_spec(_spec)
sys.modules[__name__] = _package
_spec.loader.exec_module(_package)
