"""The package syllex as imported: from a build folder, a pip install or a
Debian package, the same names, the experiment definitions and one version."""
import importlib.metadata
import importlib.resources
import inspect
import pathlib

import pytest

import syllex
from conftest import SOURCE


def test_the_compiled_module_is_the_package_s_own():
    assert syllex.__spec__.submodule_search_locations  # a package, not the module alone
    assert pathlib.Path(syllex.__file__).name == "__init__.py"
    assert syllex._syllex.__name__ == "syllex._syllex"
    assert syllex.__doc__ == syllex._syllex.__doc__ and syllex.__doc__.startswith("syllex: ")
    public = [name for name in vars(syllex._syllex) if not name.startswith("_")]
    assert {"learn", "Learner", "Run", "experiment", "Battery"} <= set(public)
    for name in public:
        thing = getattr(syllex, name)
        # Functions are wrapped, for argument errors that name the argument, progress bars and
        # definitions by name.
        assert inspect.unwrap(thing) is inspect.unwrap(getattr(syllex._syllex, name))
        # Where pickle, repr and help look for it; signatures say syllex.Run.
        assert thing.__module__ == "syllex", name
    assert "-> syllex.Run" in syllex.learn.__doc__


def test_the_experiment_definitions_are_the_shipped_ones():
    shipped = sorted(p for p in (SOURCE / "experiments").iterdir() if p.is_file())
    packaged = importlib.resources.files("syllex") / "experiments"
    assert sorted(p.name for p in packaged.iterdir()) == [p.name for p in shipped]
    for path in shipped:
        assert (packaged / path.name).read_bytes() == path.read_bytes(), path.name


def test_an_installed_distribution_has_the_module_s_version():
    try:
        distribution = importlib.metadata.distribution("syllex")
    except importlib.metadata.PackageNotFoundError:
        pytest.skip("syllex is not installed as a distribution (a build folder or a .deb)")
    here = pathlib.Path(inspect.getfile(syllex)).resolve()
    if pathlib.Path(distribution.locate_file("syllex/__init__.py")).resolve() != here:
        pytest.skip("the installed distribution is not the syllex imported here")
    assert distribution.version == syllex.__version__
