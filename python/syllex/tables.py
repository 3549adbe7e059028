"""The tables syllex writes, read by their headers.

A table is TSV: a header line, then rows; no field holds a tab or a line end,
none is quoted, and NA stands for an undefined number. Columns are found by
name, so a table with more columns than a reader knows, or without one it
could use, still reads: an absent column gives NaN (number) or "" (text).
Bytes that are not UTF-8 (a title, say) are shown as U+FFFD, alike in every
table, so that names still match across tables.

Only the standard library, for syllex-experiment's figures and report.
"""
import math
import os


class Table:
    """A table's header and rows (dicts of text by column)."""

    def __init__(self, header, rows, path=""):
        self.header = list(header)
        self.rows = rows
        self.path = path

    def __len__(self):
        return len(self.rows)

    def __iter__(self):
        return iter(self.rows)

    def has(self, *columns):
        return all(column in self.header for column in columns)

    def where(self, **values):
        """The rows whose columns hold the values given."""
        return Table(self.header, [row for row in self.rows
                                   if all(row.get(k) == v for k, v in values.items())], self.path)

    def distinct(self, column):
        """The column's values in their first order."""
        return list(dict.fromkeys(row.get(column, "") for row in self.rows))

    def numbers(self, column):
        return [number(row.get(column)) for row in self.rows]


def parse(text, path=""):
    """A Table from TSV text."""
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        return Table([], [], path)
    header = lines[0].split("\t")
    rows = []
    for line in lines[1:]:
        if line == "":
            continue
        fields = line.split("\t")
        rows.append(dict(zip(header, fields + [""] * (len(header) - len(fields)))))
    return Table(header, rows, path)


def read(path):
    """The table in the file, or an empty one when the file does not exist."""
    try:
        with open(path, "rb") as handle:
            data = handle.read()
    except FileNotFoundError:
        return Table([], [], path)
    return parse(data.decode("utf-8", errors="replace"), path)


def read_in(folder, name):
    return read(os.path.join(folder, name))


def number(text):
    """The field as a float: NaN for NA, an empty or absent field, or text
    that is not a number; inf and -inf as written."""
    if text is None:
        return math.nan
    if isinstance(text, (int, float)):
        return float(text)
    try:
        return float(text)
    except ValueError:
        return math.nan


def finite(values):
    return [v for v in values if isinstance(v, float) and math.isfinite(v)]


def mean(values):
    values = finite(values)
    return sum(values) / len(values) if values else math.nan


def sd(values):
    """The sample standard deviation (n - 1); NaN for fewer than two values."""
    values = finite(values)
    if len(values) < 2:
        return math.nan
    m = sum(values) / len(values)
    return math.sqrt(sum((v - m) ** 2 for v in values) / (len(values) - 1))


def sem(values):
    values = finite(values)
    return sd(values) / math.sqrt(len(values)) if len(values) >= 2 else math.nan
