#!/usr/bin/env python3
"""Writes a compile database clang-tidy (14) can read from one a build wrote.

The native build's entries are copied as they are. An entry of the MinGW-w64
cross compiler (the Windows build) is made clang's: clang is told the
target (--target=i686-w64-mingw32), is given the C++ header folders of that
g++ (clang does not find those of a "12-posix" style GCC folder by itself),
and loses the GCC-only options it refuses. Compiler warnings play no part
in the naming check, so -Werror goes too: a warning clang has and GCC has
not must not fail it.

    tools/clang_compile_db.py <build folder> <output folder>
"""

import json
import os
import shlex
import subprocess
import sys

CROSS_TARGET = "i686-w64-mingw32"

# GCC options clang refuses or that make a warning an error.
DROPPED_OPTIONS = {"-malign-data=abi", "-Werror"}


def cxx_include_folders(compiler):
    """The C++ header folders in the compiler's own search list."""
    result = subprocess.run(
        [compiler, "-xc++", "-E", "-v", "-"],
        input="",
        capture_output=True,
        text=True,
        check=True,
    )
    folders = []
    listing = False
    for line in result.stderr.splitlines():
        if line.startswith("#include <...> search starts here:"):
            listing = True
        elif line.startswith("End of search list."):
            listing = False
        elif listing and "c++" in line:
            folders.append(os.path.normpath(line.strip()))
    if not folders:
        sys.exit(f"clang_compile_db: {compiler} names no C++ header folder")
    return folders


def arguments_of(entry):
    if "arguments" in entry:
        return list(entry["arguments"])
    return shlex.split(entry["command"])


def is_cross(compiler):
    return CROSS_TARGET in os.path.basename(compiler)


def clang_arguments(arguments, source, cxx_folders_of):
    compiler, rest = arguments[0], arguments[1:]
    kept = [a for a in rest if a not in DROPPED_OPTIONS]
    added = [f"--target={CROSS_TARGET}"]
    if not source.endswith(".c"):
        for folder in cxx_folders_of(compiler):
            added += ["-isystem", folder]
    return [compiler] + added + kept


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    build, output = sys.argv[1:3]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as source:
        entries = json.load(source)
    folders = {}

    def cxx_folders_of(compiler):
        if compiler not in folders:
            folders[compiler] = cxx_include_folders(compiler)
        return folders[compiler]

    written = []
    for entry in entries:
        arguments = arguments_of(entry)
        if is_cross(arguments[0]):
            arguments = clang_arguments(arguments, entry["file"], cxx_folders_of)
        written.append({"directory": entry["directory"], "file": entry["file"], "arguments": arguments})
    os.makedirs(output, exist_ok=True)
    with open(os.path.join(output, "compile_commands.json"), "w", encoding="utf-8") as target:
        json.dump(written, target, indent=1)


if __name__ == "__main__":
    main()
