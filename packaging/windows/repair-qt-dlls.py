#!/usr/bin/env python3
"""Repairs the DLLs of the unpacked Qt for Windows whose build-folder names
were rewritten in place by the archive's making (a text substitution that
also ran over Qt6Widgets.dll and Qt6Test.dll, where source file names of
assertions are stored): every rewritten name became longer, which moved
everything after it and broke the images (Wine crashes loading them).

The COFF symbol table at the end of such a DLL tells how far its data moved;
each rewritten name is written back at its original length, so every offset
is right again.  A DLL that needs nothing is left alone.
  repair-qt-dlls.py <qt6-mingw folder>
"""
import glob
import os
import struct
import sys

REWRITTEN = b"/opt/qt6-mingw-build/src"


def end_of_image(data, moved):
    """Where the image's string table ends when its data moved by `moved`."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    symbols, count = struct.unpack_from("<II", data, pe + 4 + 8)
    if symbols == 0:
        return None
    at = symbols + count * 18 + moved
    if not 0 < at <= len(data) - 4:
        return None
    return at + struct.unpack_from("<I", data, at)[0]


def repair(path):
    data = open(path, "rb").read()
    found = data.count(REWRITTEN)
    if found == 0 or data[:2] != b"MZ" or end_of_image(data, 0) == len(data):
        return False
    for grown in range(1, len(REWRITTEN)):
        if end_of_image(data, found * grown) == len(data):
            original = len(REWRITTEN) - grown
            name = (b"/opt/qt6-src" + b"s" * len(REWRITTEN))[:original]
            fixed = data.replace(REWRITTEN, name)
            if end_of_image(fixed, 0) != len(fixed):
                break
            with open(path + ".repaired", "wb") as out:
                out.write(fixed)
            os.chmod(path + ".repaired", os.stat(path).st_mode)
            os.replace(path + ".repaired", path)
            print(f"repaired {os.path.relpath(path, sys.argv[1])}: {found} names back to {original} bytes")
            return True
    sys.exit(f"cannot repair {path}")


def main():
    files = glob.glob(os.path.join(sys.argv[1], "bin", "*.dll"))
    files += glob.glob(os.path.join(sys.argv[1], "plugins", "*", "*.dll"))
    for path in sorted(files):
        repair(path)


if __name__ == "__main__":
    main()
