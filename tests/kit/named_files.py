#!/usr/bin/env python3
"""Checks that the kit's documents name only files the kit has.

    named_files.py <kit folder>

Reads README.md and docs/*.md of the kit. A name counts as a file of the
kit's tree when it is
  - the target of a relative Markdown link ([text](target)), taken from the
    document's own folder;
  - a path in code (a code span, an indented or fenced block) that starts
    with a top-level folder of the kit or of the sources (bin/, lib/, ...,
    samplehost/, scripts/, tests/, build/, src/, ...), on its own or after
    "<kit>/" or "C:\\sdk\\Tallyform\\", taken from the kit's top;
  - a script or resource script (*.sh, *.py, *.rc) named anywhere in code,
    which must then be somewhere in the kit.
Every such name must exist in the kit (a trailing "/" names a folder, "*"
any file). Prints each missing name with its document and line, and ends
with status 1 when there is one.
"""
import glob
import os
import re
import sys

TOP_FOLDERS = (
    "bin", "lib", "include", "samples", "examples", "docs", "toolchains", "debug",
    # folders of the source tree, never of the kit
    "samplehost", "scripts", "tests", "build", "src", "dovirir", "receiver", "tools", "cmake",
    "fuzz", "protocol", "kit",
)
PATH = re.compile(
    r"(?:(?<=[\s`(\"'=])|^)(?:<kit>/|C:\\sdk\\Tallyform\\)?((?:%s)[/\\][\w.*@+-]*(?:[/\\][\w.*@+-]*)*)"
    % "|".join(TOP_FOLDERS))
SCRIPT = re.compile(r"(?:(?<=[\s`(])|^)([\w.-]+\.(?:sh|py|rc))\b")
LINK = re.compile(r"\]\(([^)\s]+)\)")
SPAN = re.compile(r"`([^`]+)`")


def code_parts(text):
    """(line number, code text) of every code span and code block line."""
    inside = False
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            inside = not inside
            continue
        if inside or line.startswith("    ") or line.startswith("\t"):
            yield number, line
        else:
            for span in SPAN.findall(line):
                yield number, span


def exists(kit, name):
    name = name.replace("\\", "/").rstrip(".,;:")
    if "*" in name:
        return bool(glob.glob(os.path.join(kit, name)))
    return os.path.exists(os.path.join(kit, name))


def missing_names(kit):
    documents = [os.path.join(kit, "README.md")] + sorted(glob.glob(os.path.join(kit, "docs", "*.md")))
    kit_files = {name for _, _, files in os.walk(kit) for name in files}
    for document in documents:
        if not os.path.exists(document):
            continue
        shown = os.path.relpath(document, kit)
        with open(document, encoding="utf-8") as handle:
            text = handle.read()
        for number, line in enumerate(text.splitlines(), 1):
            for target in LINK.findall(line):
                if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                    continue
                path = os.path.normpath(os.path.join(os.path.dirname(document), target.split("#")[0]))
                if not os.path.exists(path):
                    yield shown, number, target
        for number, code in code_parts(text):
            for name in PATH.findall(code):
                if not exists(kit, name):
                    yield shown, number, name
            for name in SCRIPT.findall(code):
                if name not in kit_files:
                    yield shown, number, name


def main():
    kit = sys.argv[1]
    missing = list(missing_names(kit))
    for document, number, name in missing:
        print("%s:%d names %s, which the kit does not have" % (document, number, name))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
