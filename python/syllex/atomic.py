"""Files written whole: each to a temporary name beside its target, renamed
over it once complete, so that a file that exists is whole.

The temporary name is .tmp-NAME.XXXXXXXX (NAME the target's), the one name
a scratch cleanup may remove beside NAME (leftover_names). Files get the mode
the umask gives new files, as with ">"; mkstemp's would be private.

Only the standard library.
"""
import os
import re
import tempfile

PREFIX = ".tmp-"
# mkstemp's random part: 8 characters of this set.
_RANDOM = r"[a-z0-9_]{8}"


def _umask():
    mask = os.umask(0o077)  # read by setting it: put it back at once
    os.umask(mask)
    return mask


def file_mode():
    return 0o666 & ~_umask()


def folder_mode():
    return 0o777 & ~_umask()


def temporary_file(path):
    """(handle, name) of a new file beside path, named .tmp-NAME.XXXXXXXX."""
    folder = os.path.dirname(path) or "."
    os.makedirs(folder, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=f"{PREFIX}{os.path.basename(path)}.")
    os.fchmod(handle, file_mode())
    return handle, temporary


def temporary_folder(path):
    """A new folder beside path, named .tmp-NAME.XXXXXXXX."""
    parent = os.path.dirname(os.path.abspath(path))
    os.makedirs(parent, exist_ok=True)
    temporary = tempfile.mkdtemp(dir=parent, prefix=f"{PREFIX}{os.path.basename(path)}.")
    os.chmod(temporary, folder_mode())
    return temporary


def write(path, data):
    """Writes data (str or bytes) to path whole: a temporary file, then a rename."""
    handle, temporary = temporary_file(path)
    try:
        with os.fdopen(handle, "wb") as out:
            out.write(data.encode() if isinstance(data, str) else data)
        os.replace(temporary, path)
    except BaseException:
        if os.path.lexists(temporary):
            os.unlink(temporary)
        raise


def is_leftover(name, target):
    """Whether name is a temporary name made for target (a file or folder name)."""
    return re.fullmatch(re.escape(f"{PREFIX}{target}.") + _RANDOM, name) is not None
