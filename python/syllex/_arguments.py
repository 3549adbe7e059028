"""Argument errors that name the argument.

The compiled functions answer a call they cannot match with pybind11's
"incompatible function arguments", which names no argument and prints the
repr of every one given (a whole segmentation, if that was passed). Each
public function and method is wrapped here, in place, so that such a call
raises a TypeError that says what is wrong: an unknown keyword, with the
closest one ("did you mean 'memory'?", by the library's rule for command
options), too many positional arguments, a missing one, or the argument whose
type does not fit. A call that matches costs one Python frame more.
"""
import functools
import re

_INCOMPATIBLE = ("incompatible function arguments", "incompatible constructor arguments")
_TYPES = {"str": (str,), "int": (int,), "float": (int, float), "bool": (bool,)}


def _split(text):
    """The comma-separated parts of a signature, commas inside brackets or quotes kept."""
    parts, depth, quote, start = [], 0, None, 0
    for i, c in enumerate(text):
        if quote:
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def _parameters(doc):
    """(name, type, keyword_only, required) of each parameter but self, from the
    signature pybind11 puts on the docstring's first line."""
    match = re.match(r"[\w.]+\((.*)\)(?: -> .*)?$", (doc or "").split("\n", 1)[0])
    if not match:
        return None
    parameters, keyword_only = [], False
    for part in _split(match.group(1)):
        if part == "*":
            keyword_only = True
            continue
        name, _, rest = part.partition(":")
        kind, equals, _ = rest.partition("=")
        if name.strip() == "self":
            continue
        parameters.append((name.strip(), kind.strip(), keyword_only, not equals))
    return parameters


def _explain(name, parameters, args, kwargs, closest):
    names = [p[0] for p in parameters]
    for key in kwargs:
        if key not in names:
            close = [closest(key, names)] if closest(key, names) else [
                n for n in names if n.endswith("_" + key)]
            hint = f" (did you mean {' or '.join(map(repr, close))}?)" if close else ""
            return f"{name}() got an unexpected keyword argument {key!r}{hint}"
    positional = [p[0] for p in parameters if not p[2]]
    if len(args) > len(positional):
        keywords = ", ".join(f"{p[0]}=" for p in parameters if p[2])
        return (f"{name}() takes {len(positional)} positional argument"
                f"{'' if len(positional) == 1 else 's'} ({', '.join(positional)}) but "
                f"{len(args)} were given" + (f"; the others are keywords: {keywords}"
                                               if keywords else ""))
    given = dict(zip(positional, args))
    for key in kwargs:
        if key in given:
            return f"{name}() got multiple values for argument {key!r}"
    given.update(kwargs)
    for parameter, kind, _, required in parameters:
        if required and parameter not in given:
            return f"{name}() missing required argument {parameter!r}"
    for parameter, kind, _, _ in parameters:
        value = given.get(parameter)
        types = _TYPES.get(kind)
        if parameter in given and types and (
                not isinstance(value, types) or (kind != "bool" and isinstance(value, bool))):
            return f"{name}(): {parameter} must be a {kind}, not {type(value).__name__}"
    shown = ", ".join(f"{key}: {type(value).__name__}" for key, value in given.items())
    return f"{name}(): arguments of types it does not take ({shown})"


def _incompatible(error):
    """Whether a TypeError is pybind11's answer to a call it could not match."""
    first = str(error).split("\n", 1)[0]
    return any(first.endswith(m + ". The following argument types are supported:")
               for m in _INCOMPATIBLE)


def _function(function, name, closest):
    parameters = _parameters(function.__doc__)

    @functools.wraps(function)
    def call(*args, **kwargs):
        try:
            return function(*args, **kwargs)
        except TypeError as error:
            if not _incompatible(error):
                raise
            raise TypeError(_explain(name, parameters, args, kwargs, closest)) from None

    return call


def _method(method, name, closest):
    parameters = _parameters(method.__doc__)

    @functools.wraps(method)
    def call(self, *args, **kwargs):
        try:
            return method(self, *args, **kwargs)
        except TypeError as error:
            if not _incompatible(error):
                raise
            raise TypeError(_explain(name, parameters, args, kwargs, closest)) from None

    return call


def check_arguments(module):
    """Wraps, in place, the module's public functions and its classes' __init__
    and public methods that take arguments."""
    closest = module._closest_name
    for key, value in list(vars(module).items()):
        if key.startswith("_"):
            continue
        if isinstance(value, type):
            for attribute, method in list(vars(value).items()):
                if attribute != "__init__" and attribute.startswith("_"):
                    continue
                if not callable(method) or not _parameters(getattr(method, "__doc__", "")):
                    continue
                label = key if attribute == "__init__" else f"{key}.{attribute}"
                setattr(value, attribute, _method(method, label, closest))
        elif callable(value) and _parameters(getattr(value, "__doc__", "")):
            setattr(module, key, _function(value, key, closest))
