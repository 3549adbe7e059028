"""pip's build step: the compiled module syllex._syllex, made by the project's
CMake (the module's target only, in Release, without the tests), in a folder of
its own under build/pip/ that later builds reuse. pyproject.toml has the rest.

The version is CMakeLists.txt's project VERSION, its one home.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
BUILD = ROOT / "build" / "pip"


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*syllex\s+VERSION\s+([0-9][0-9.]*)", text)
    if not found:
        sys.exit(f"{ROOT / 'CMakeLists.txt'}: no project(syllex VERSION ...) to take the version from")
    return found.group(1)


class CMakeBuild(build_ext):
    """Builds each extension as CMake's target syllex_python and copies it where
    setuptools expects it."""

    def build_extension(self, ext):
        cmake = BUILD / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(cmake), "-DCMAKE_BUILD_TYPE=Release",
                     "-DSYLLEX_TESTS=OFF", "-DSYLLEX_PYTHON=ON",
                     f"-DPython3_EXECUTABLE={sys.executable}"]
        try:  # the pybind11 of the interpreter that builds, where it has one
            import pybind11
            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        build = ["cmake", "--build", str(cmake), "--target", "syllex_python"]
        if "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["-j", str(self.parallel or os.cpu_count() or 1)]
        if shutil.which("cmake") is None:
            sys.exit("cmake is not on PATH: the module is built by the project's CMake "
                     "(Debian: tools/setup.sh pip installs what the build needs)")
        try:
            subprocess.run(configure, check=True)
            subprocess.run(build, check=True)
        except subprocess.CalledProcessError:
            sys.exit("the module's CMake build failed; where CMake says above that the Python "
                     "module is NOT BUILT, install what it names (Debian: tools/setup.sh pip)")
        # CMake lays the package out in python/syllex/ of its build folder.
        built = cmake / "python" / self.get_ext_filename(ext.name)
        if not built.is_file():
            sys.exit(f"{built}: CMake did not make the module this interpreter expects")
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


BUILD.mkdir(parents=True, exist_ok=True)
setup(
    version=project_version(),
    ext_modules=[Extension("syllex._syllex", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    # Out of the CMake build folder's top and of the sources.
    options={"build": {"build_base": str(BUILD)}, "egg_info": {"egg_base": str(BUILD)}},
)
