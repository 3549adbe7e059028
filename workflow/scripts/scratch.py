"""The workflow's temporary files and folders: each beside its target, named
.tmp-NAME.XXXXXXXX (syllex/atomic.py), renamed into place when complete. A job
killed hard leaves one; the next run removes exactly those names, beside the
workflow's own targets, and nothing else. And the TSV rows its scripts read
and write.
"""
import os
import shutil
import subprocess

import syllex_path  # noqa: F401
import atomic

write = atomic.write
temporary_folder = atomic.temporary_folder


def replace_folder(temporary, path):
    """Puts a finished folder in place of path."""
    if os.path.isdir(path) and not os.path.islink(path):
        shutil.rmtree(path)
    os.replace(temporary, path)


def remove_leftovers(targets):
    """Removes the temporary names made for targets (paths of the workflow's
    outputs) beside them; returns their paths. For the start of a run, when
    no job of the workflow can be running."""
    wanted = {}
    for target in targets:
        folder, name = os.path.split(os.path.normpath(target))
        wanted.setdefault(folder or ".", set()).add(name)
    removed = []
    for folder, names in wanted.items():
        try:
            entries = os.listdir(folder)
        except OSError:
            continue
        for entry in entries:
            if not any(atomic.is_leftover(entry, name) for name in names):
                continue
            path = os.path.join(folder, entry)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                os.unlink(path)
            removed.append(path)
    return sorted(removed)


def run(command):
    """Runs a command; on failure raises with its standard error."""
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(command)} exited with {done.returncode}:\n{done.stderr}")
    return done.stdout


def read_tsv(path):
    """Rows of a TSV with a header line, as dicts (a missing file raises)."""
    with open(path) as lines:
        header = lines.readline().rstrip("\n").split("\t")
        return [dict(zip(header, line.rstrip("\n").split("\t"))) for line in lines if line.strip()]


def tsv_text(rows, columns):
    """A header line of the columns, then a line a row."""
    lines = ["\t".join(columns)] + ["\t".join(row[c] for c in columns) for row in rows]
    return "\n".join(lines) + "\n"
