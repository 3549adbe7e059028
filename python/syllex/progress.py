"""Progress of long calls: a bar at a terminal or in a notebook, nothing
otherwise.

experiment() and learn() take progress=None (the default: a bar when
standard error is a terminal or the call runs in a Jupyter notebook), True
(always) or False (never). The bar is tqdm's (Debian: python3-tqdm; without
it there is none): learners for experiment(), syllables for learn(), whose
bar shows only for a call that lasts over a second. It goes when the call
ends. The compiled module asks current() for the bar of the call under way
in its thread, and calls it with (done, total) at most ten times a second.
"""
import contextlib
import sys
import threading

_calls = threading.local()


def current():
    """The bar of this thread's call under way, or None."""
    return getattr(_calls, "bar", None)


def in_notebook():
    shell = sys.modules.get("IPython")
    try:
        return type(shell.get_ipython()).__name__ == "ZMQInteractiveShell"
    except AttributeError:
        return False


def wanted(progress):
    if progress is not None:
        return bool(progress)
    stderr = sys.stderr
    return in_notebook() or bool(stderr is not None and hasattr(stderr, "isatty")
                                 and stderr.isatty())


class Bar:
    """tqdm's bar, made at the first report (when the total is known)."""

    def __init__(self, factory, unit, delay):
        self.factory, self.unit, self.delay = factory, unit, delay
        self.bar = None

    def __call__(self, done, total):
        if self.bar is None:
            self.bar = self.factory(total=total, unit=f" {self.unit}",
                                    unit_scale=self.unit == "syllables",
                                    delay=self.delay, leave=False, file=sys.stderr,
                                    dynamic_ncols=True)
        self.bar.update(done - self.bar.n)

    def close(self):
        if self.bar is not None:
            self.bar.close()


@contextlib.contextmanager
def reporting(progress, unit, delay=0.0):
    """Sets up the bar of a call in this thread, if one is wanted."""
    factory = None
    if wanted(progress):
        try:
            from tqdm.auto import tqdm as factory
        except ImportError:
            factory = None
    if factory is None:
        yield
        return
    bar, before = Bar(factory, unit, delay), current()
    _calls.bar = bar
    try:
        yield
    finally:
        _calls.bar = before
        bar.close()
