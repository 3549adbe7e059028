#!/usr/bin/env bash
# Installs the Debian packages a purpose needs and this machine lacks, and
# says which; does nothing when all are there.
#
#   tools/setup.sh demo|test|pip|workflow|slurm|ci
#
# demo: build the commands and the Python module, run the commands and draw
# the demo's plot (make demo); test: build and run every test, the Python
# module and the workflow included (make test); pip: pip install . into a
# virtual environment of /usr/bin/python3, offline; workflow: run the
# Snakemake workflow; slurm: start a single-node Slurm (workflow/ci.sh); ci:
# all of it, with the sanitizers, valgrind, the fuzzers and headless Chromium
# for report.html (.ci/run).
# As root it runs apt-get, otherwise sudo apt-get; when neither is possible
# it prints the apt-get line to run and exits 1.
set -euo pipefail

demo=(cmake g++ libcli11-dev libyaml-cpp-dev python3 python3-matplotlib python3-dev pybind11-dev)
workflow=(snakemake python3-pandas python3-matplotlib python3-yaml)
test=("${demo[@]}" libgtest-dev python3-pybind11 python3-pytest python3-tqdm "${workflow[@]}")
pip=(cmake g++ libcli11-dev libyaml-cpp-dev python3-dev pybind11-dev python3-pybind11 python3-venv
  python3-setuptools python3-wheel python3-pandas)
slurm=(slurm-wlm munge)
# report.html opened as a reader would (tests/browser/check_report.py).
browser=(chromium chromium-driver python3-selenium)
ci=("${test[@]}" "${pip[@]}" git valgrind clang libclang-rt-14-dev "${slurm[@]}" "${browser[@]}")

purpose=${1:-}
case $purpose in
  demo) wanted=("${demo[@]}") what="make demo" ;;
  test) wanted=("${test[@]}") what="make test" ;;
  pip) wanted=("${pip[@]}") what="pip install ." ;;
  workflow) wanted=("${workflow[@]}") what="the workflow" ;;
  slurm) wanted=("${slurm[@]}") what="a single-node Slurm" ;;
  ci) wanted=("${ci[@]}") what=".ci/run" ;;
  *) echo "usage: tools/setup.sh demo|test|pip|workflow|slurm|ci" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null; then
  echo "setup: not a Debian system; make sure these are installed: ${wanted[*]}" >&2
  exit 0
fi

missing=()
declare -A seen=()
for package in "${wanted[@]}"; do
  [ -z "${seen[$package]:-}" ] || continue
  seen[$package]=1
  # A removed package whose configuration files remain is still known to dpkg
  # ("deinstall ok config-files"): only the installed state counts.
  state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$state" = installed ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get update && apt-get install -y ${missing[*]}"
if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
  # At a terminal sudo may ask for a password; elsewhere only if it needs none.
  as_root=(sudo)
else
  {
    echo "setup: $what needs Debian packages that this machine lacks: ${missing[*]}"
    echo "setup: not root, and no sudo to use; as root, run"
    echo
    echo "    $line"
    echo
    echo "setup: and then $what again."
  } >&2
  exit 1
fi

echo "setup: installing what $what needs, with apt-get: ${missing[*]}"
if ! "${as_root[@]}" apt-get update -qq ||
  ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null; then
  echo "setup: apt-get failed; as root, run: $line" >&2
  exit 1
fi
echo "setup: installed ${missing[*]}"
