#!/usr/bin/env python3
"""Checks that every #include of the modules' sources runs down the layers.

Each folder of src/ and common/, each sub-folder of dovirir/ and protocol/
stands on one layer; the files directly in common/ stand on layer 0 too. The
support library, the protocol and the receiver (receiver/src) never include
a folder of TALYFRM2's own (src/record, src/flow...). A file may include files of its own folder and of folders
on lower layers, never of a folder on its own layer or above; a file of another
folder is named with its folder ("record/reg_record.h", "dovirir/module/...",
"protocol/...", "common/..."), never reached with "..". The folder graph that
the includes make is also checked for cycles. Exits 1, naming each offending
line, otherwise 0.

Every other folder of the tree that holds sources must be one of CONSUMERS:
the programs built on top of the modules (tests, the sample host, the kit's
examples, the fuzzers) and the two pieces that only the boundary and the kit
ship. The modules never include them (an include of one names a folder on no
layer), and where a consumer names a folder in an include it must be a folder
the layers know, so that a mistyped or climbing include cannot reach past
the tree's structure. A folder of sources known to neither list is a fault.

Usage: check_layers.py [top of the source tree]
"""
import os
import re
import sys

# Bottom up. Folders on one layer know nothing of each other.
LAYERS = [
    ["common", "text", "supportlib",      # common/: what several programs share: the record's field list,
                                          # bounded text and paths, the support library's interface
     "resources", "runtime"],             # TALYFRM2's resource ids; the modules' own runtime pieces
    ["record", "state",                   # the record and what fills it; the module-wide state
     "dovirir/module"],                   # the support library's module: its handle, state and settings file
    ["dialog", "protocol"],               # what every screen does; the session protocol's codec
    ["screens", "survey", "delivery",     # the forms and screens; the survey; delivery
     "dovirir/send", "dovirir/print", "dovirir/survey"],  # the support library's sending, printing and survey
    ["flow"],                             # one registration
    ["api"],                              # the exported boundary
]

# Headers named without a folder that belong to a folder of their own.
BARE_HEADERS = {"tallyform.h": "api"}  # the public header: the boundary's alone

SCANNED = ["common", "src", "dovirir", "protocol", "receiver/src"]

# Folders above both modules, with what each holds; a sub-folder belongs to
# the folder above it. Includes with a folder name the modules' folders only.
CONSUMERS = {
    "tests": "the tests of both modules, their test doubles and their support",
    "receiver/tests": "the receiver's tests, their support and the load generator",
    "samplehost": "the sample host",
    "examples": "the kit's example game",
    "kit": "the kit's toolchain files and start-up for the clang-cl route",
    "fuzz": "the fuzzers of the text routines",
    "include": "the public header, which the boundary alone includes",
    "cmake": "the kit's package configuration template",
}
SKIPPED = {".git", ".wine", "node_modules"}  # not sources of the tree (also build*, see Skipped)

# Folders of src/ that are TALYFRM2's alone: the support library, the protocol
# and the receiver never include them (what they share lives in common/).
# resources/ and runtime/ are build pieces the support library's module uses
# too (its version resource, the runtime trim), never through an include.
TALYFRM2_ONLY = ["record", "state", "dialog", "screens", "survey", "delivery", "flow", "api"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE = re.compile(r"\.(c|cpp|h|hpp|rc|in)$")


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    rank = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
    faults = []
    edges = {}
    for root in SCANNED:
        for directory, _, names in os.walk(os.path.join(top, root)):
            for name in sorted(names):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, top)
                parts = relative.split(os.sep)
                folder = FolderOf(parts[:-1])
                outside = parts[0] != "src"  # a file of the support library, the protocol or the receiver
                if root == "receiver/src":
                    folder = "receiver"
                if folder != "receiver" and folder not in rank:
                    faults.append(f"{relative}: folder '{folder}' stands on no layer (tools/check_layers.py)")
                    continue
                for number, included in Includes(path):
                    if ".." in included.split("/"):
                        faults.append(f"{relative}:{number}: includes {included}, climbing out of its folder")
                        continue
                    if "/" in included:
                        target = FolderOf(included.split("/")[:-1])
                    else:
                        target = BARE_HEADERS.get(included, folder)
                    if outside and target in TALYFRM2_ONLY:
                        faults.append(f"{relative}:{number}: includes {included} of TALYFRM2's own "
                                      f"'{target}' (what several programs use belongs in common/)")
                        continue
                    if target == folder or folder == "receiver":
                        continue
                    edges.setdefault(folder, set()).add(target)
                    if target not in rank:
                        faults.append(f"{relative}:{number}: includes {included} of '{target}', on no layer")
                    elif rank[target] >= rank[folder]:
                        how = "its own layer" if rank[target] == rank[folder] else "a higher layer"
                        faults.append(f"{relative}:{number}: '{folder}' includes {included} of '{target}', "
                                      f"on {how}")
    faults.extend(Consumers(top, rank))
    faults.extend(Cycles(edges))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} include(s) against the layers")
        return 1
    print("check_layers: every include runs down the layers; no folder cycle")
    return 0


def Includes(path):
    """The line number and the named file of each #include "..." of path."""
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def Skipped(name):
    return name in SKIPPED or name.startswith("build")


def Consumers(top, rank):
    """Faults of the folders outside the modules: a folder of sources that is
    neither scanned nor a consumer, and a consumer's include whose folder the
    layers do not know."""
    faults = []
    known = set(rank) | {"dovirir", "protocol", "common"}
    for directory, folders, names in os.walk(top):
        folders[:] = sorted(f for f in folders if not Skipped(f))
        relative = os.path.relpath(directory, top).replace(os.sep, "/")
        sources = sorted(n for n in names if SOURCE.search(n))
        if relative == "." or not sources:
            continue
        if any(relative == r or relative.startswith(r + "/") for r in SCANNED):
            continue
        consumer = next((c for c in CONSUMERS if relative == c or relative.startswith(c + "/")), None)
        if consumer is None:
            faults.append(f"{relative}/: a folder of sources neither on a layer nor among the consumers "
                          "(tools/check_layers.py)")
            continue
        for name in sources:
            path = os.path.join(directory, name)
            for number, included in Includes(path):
                parts = included.split("/")
                if ".." in parts:
                    faults.append(f"{relative}/{name}:{number}: includes {included}, climbing out of its folder")
                elif len(parts) > 1 and FolderOf(parts[:-1]) not in known and parts[0] not in known:
                    faults.append(f"{relative}/{name}:{number}: includes {included} of '{parts[0]}', "
                                  "a folder of no layer")
    return faults


def FolderOf(directories):
    """The layer folder of a file in the given directories below the top:
    src/record gives "record", common/text "text", dovirir/send "dovirir/send", protocol
    "protocol"; a file directly in src/ or dovirir/ has the bare name, which
    stands on no layer."""
    if len(directories) > 1 and directories[0] in ("src", "common"):
        return directories[1]
    if len(directories) > 1 and directories[0] == "dovirir":
        return "dovirir/" + directories[1]
    return directories[0] if directories else ""


def Cycles(edges):
    """One message for each folder cycle found by a depth-first walk."""
    found = []
    state = {}

    def Walk(folder, trail):
        state[folder] = "open"
        for target in sorted(edges.get(folder, ())):
            if state.get(target) == "open":
                cycle = trail[trail.index(target):] + [target]
                found.append("folder cycle: " + " -> ".join(cycle))
            elif target not in state:
                Walk(target, trail + [target])
        state[folder] = "done"

    for folder in sorted(edges):
        if folder not in state:
            Walk(folder, [folder])
    return found


if __name__ == "__main__":
    sys.exit(main())
