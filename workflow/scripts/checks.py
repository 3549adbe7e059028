"""What the sweep's and the fit's configurations share: refusals that name
the key, grid values that name themselves, the syllex commands, the figures'
settings and the limit on a grid's size.

Only the standard library, so that a job starts quickly.
"""
import difflib
import math
import os
import re
import shutil


class ConfigError(ValueError):
    pass


NAME = re.compile(r"^[A-Za-z0-9_.-]+$")
FIGURE_KEYS = ("size", "dpi")


def mapping(value, keys, where):
    """value itself, refused unless a mapping whose keys are all among keys
    (any key when keys is None)."""
    where = f"{where}: " if where else ""
    if not isinstance(value, dict):
        expected = f" of {', '.join(keys)}" if keys else ""
        raise ConfigError(f"{where}expected a mapping{expected}, not {value!r}")
    unknown = [str(key) for key in value if keys is not None and key not in keys]
    if unknown:
        raise ConfigError(f"{where}unknown key {', '.join(guess(key, keys) for key in unknown)}; "
                          f"the valid keys are {', '.join(keys)}")
    return value


def guess(key, keys):
    close = difflib.get_close_matches(key, keys, 1)
    return f"{key!r} (did you mean {close[0]!r}?)" if close else repr(key)


def whole(value, where, minimum):
    """value as an int of at least minimum; a bool, a fraction or text is refused."""
    if isinstance(value, str) and re.fullmatch(r"\s*[-+]?\d+\s*", value):
        value = int(value)
    if isinstance(value, bool) or not isinstance(value, int) or value < minimum:
        raise ConfigError(f"{where} must be a whole number of at least {minimum}, not {value!r}")
    return value


def value_name(x):
    """A grid value as tables and folder names write it: the shortest text that
    reads back as the same number (150, 12.5, 150.0000001, 1234567)."""
    if x == int(x) and abs(x) < 2 ** 53:
        return str(int(x))
    return repr(x)


def grid_value(value, where, least):
    """A grid value: a finite number of at least least, whose name reads back
    as itself without an exponent; True, nan, inf and text are refused."""
    if isinstance(value, str):
        try:
            value = float(value)
        except ValueError:
            pass
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise ConfigError(f"{where}: {value!r} is not a number")
    x = float(value)
    if not math.isfinite(x):
        raise ConfigError(f"{where}: {value!r} is not a finite number")
    if x < least:
        raise ConfigError(f"{where}: {value!r} is below {least}")
    name = value_name(x)
    if "e" in name or float(name) != x:
        raise ConfigError(f"{where}: {value!r} cannot be named in a folder's name; give a value "
                          "from 1e-4 to 1e15 in plain digits")
    return x


def grid_axis(values, where, least, whole_numbers=False):
    """A grid axis: a list of values (one value is a list of one), each named
    once."""
    values = values if isinstance(values, list) else [values]
    if not values:
        raise ConfigError(f"{where}: no value")
    if whole_numbers:
        out = [whole(value, where, least) for value in values]
    else:
        out = [grid_value(value, where, least) for value in values]
    names = [value_name(float(x)) for x in out]
    for name in names:
        if names.count(name) > 1:
            raise ConfigError(f"{where}: {name} is listed twice")
    return out


def limit(config, key, count, what, default):
    """Refuses a grid of more than config[key] (default) units, naming the
    key that lets it through."""
    most = whole(config.get(key, default), key, 1)
    if count > most:
        raise ConfigError(f"the grid makes {count} {what}, more than {key} ({most}); set "
                          f"{key}: {count} in the configuration to run it anyway")
    return most


def figures(config):
    """The figures' settings: {"size": [W, H] inches, "dpi": N}, the
    defaults of syllex.figures when absent; as command-line options."""
    settings = mapping(config.get("figures") or {}, FIGURE_KEYS, "figures")
    options = []
    if "size" in settings:
        size = settings["size"]
        if (not isinstance(size, list) or len(size) != 2
                or not all(isinstance(x, (int, float)) and not isinstance(x, bool)
                           and 0.5 <= x <= 100 for x in size)):
            raise ConfigError(f"figures: size is [W, H] in inches, each 0.5 to 100, not {size!r}")
        options += ["--figure-size", f"{value_name(float(size[0]))},{value_name(float(size[1]))}"]
    if "dpi" in settings:
        dpi = settings["dpi"]
        if isinstance(dpi, bool) or not isinstance(dpi, (int, float)) or not 10 <= dpi <= 2400:
            raise ConfigError(f"figures: dpi must lie between 10 and 2400, not {dpi!r}")
        options += ["--dpi", value_name(float(dpi))]
    return options


def check_name(name, taken):
    if not NAME.match(str(name)) or str(name) in (".", ".."):
        raise ConfigError(f"name {name!r}: use letters, digits, '_', '-' and '.' only")
    if name in taken:
        raise ConfigError(f"name {name!r} is used twice")


def tool(config, name):
    return os.path.join(config["bin"], name) if config["bin"] else name


def check_commands(config, names):
    """Raises ConfigError naming the first of names that is missing or cannot
    be run, before any job fails for it."""
    folder = config["bin"]
    if folder and not os.path.isdir(folder):
        raise ConfigError(f"bin: no folder {folder!r} (relative to {os.getcwd()}); "
                          "it should hold the syllex commands, e.g. build after make")
    for name in names:
        if not folder:
            if shutil.which(name) is None:
                raise ConfigError(f"{name} is not on PATH; set bin: to the folder of the syllex "
                                  "commands (e.g. --config bin=build)")
            continue
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or not os.access(path, os.X_OK):
            raise ConfigError(f"bin: {path} is missing or not executable "
                              "(build the commands: make, or cmake --build BUILD)")
