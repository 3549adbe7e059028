#!/usr/bin/python3
"""Runs every example of the READMEs as written, the way a reader would.

Usage: readme_examples.py BIN ROOT [README...]   (default: README.md python/README.md)

Each README's fenced blocks run in order in one scratch copy of the source
tree, with `build` there standing for BIN, BIN first on PATH and on
PYTHONPATH. A block tagged python runs through /usr/bin/python3,
an untagged, sh, bash or shell block through bash -e; any other tag (text,
yaml, tsv, ...) is shown data, not run. A block whose tag line carries the
word not-tested (```sh not-tested) is not run either: for what cannot run
here (a Slurm cluster, the build itself), sparingly.

A block fails when it exits non-zero or prints an engine message (ERREUR,
ATTENTION). Exits 77 (skipped) when BIN lacks the Python module or the
machine lacks snakemake, which some examples need.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(.*)$")
SHELL = {"", "sh", "bash", "shell"}
ENGINE_MESSAGE = re.compile(r"ERREUR|ATTENTION")
LEFT_OUT = {".git", "demo", "results", ".snakemake", "venv"}


def blocks(path):
    """(line number, tag words, text) of each fenced block of a Markdown file."""
    found, inside = [], None
    with open(path) as markdown:
        for number, line in enumerate(markdown, 1):
            match = FENCE.match(line.rstrip("\n"))
            if match and inside is None:
                inside = (number, match.group(1).split(), [])
            elif match:
                found.append((inside[0], inside[1], "".join(inside[2])))
                inside = None
            elif inside is not None:
                inside[2].append(line)
    return found


def scratch_copy(root, bin_dir, folder):
    for name in os.listdir(root):
        if name in LEFT_OUT or name.startswith("build"):
            continue
        source = os.path.join(root, name)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(folder, name), symlinks=True,
                            ignore=shutil.ignore_patterns("__pycache__"))
        else:
            shutil.copy2(source, folder)
    os.symlink(bin_dir, os.path.join(folder, "build"))


def run_block(tag, text, folder, env):
    command = ["/usr/bin/python3", "-"] if tag == "python" else ["bash", "-e", "-o", "pipefail"]
    return subprocess.run(command, input=text, cwd=folder, env=env, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)


def check_readme(path, root, bin_dir, env):
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        scratch_copy(root, bin_dir, folder)
        for line, words, text in blocks(path):
            tag = words[0] if words else ""
            where = f"{os.path.relpath(path, root)}:{line}"
            first = text.strip().splitlines()[0] if text.strip() else ""
            if "not-tested" in words:
                print(f"{where}: not run ({first})")
                continue
            if tag != "python" and tag not in SHELL:
                continue
            done = run_block(tag, text, folder, env)
            message = ENGINE_MESSAGE.search(done.stdout)
            if done.returncode != 0 or message:
                failures += 1
                why = f"exit code {done.returncode}" if done.returncode else "an engine message"
                print(f"{where}: FAILED, {why}:\n{text}--- its output:\n{done.stdout[-3000:]}")
            else:
                print(f"{where}: ran ({first})")
    return failures


def main(bin_dir, root, readmes):
    bin_dir, root = os.path.abspath(bin_dir), os.path.abspath(root)
    if not glob.glob(os.path.join(bin_dir, "python", "syllex", "_syllex*.so")):
        print(f"skipped: the Python module is not built in {bin_dir}")
        return 77
    if shutil.which("snakemake") is None:
        print("skipped: snakemake is not installed (apt-get install snakemake)")
        return 77
    env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""),
               PYTHONPATH=bin_dir, PYTHONDONTWRITEBYTECODE="1", MPLBACKEND="Agg")
    failures = sum(check_readme(os.path.join(root, readme), root, bin_dir, env)
                   for readme in readmes)
    print(f"{failures} example(s) failed" if failures else "every example ran")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3:] or ["README.md", "python/README.md"]))
