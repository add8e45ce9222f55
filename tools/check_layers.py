#!/usr/bin/env python3
"""Checks that every #include of the modules' sources runs down the layers.

Each folder of src/ (and common/, dovirir/, protocol/) stands on one layer. A file may
include files of its own folder and of folders on lower layers, never of a
folder on its own layer or above. The folder graph that the includes make is
also checked for cycles. Exits 1, naming each offending line, otherwise 0.

Usage: check_layers.py [top of the source tree]
"""
import os
import re
import sys

# Bottom up. Folders on one layer know nothing of each other.
LAYERS = [
    ["common", "text", "resources", "supportlib", "runtime"],  # what several programs share (the record's
                                          # field list); bounded text and paths; resource ids; the support
                                          # library's interface; the modules' own runtime pieces
    ["record", "state"],                  # the record and what fills it; the module-wide state
    ["dialog", "protocol"],               # what every screen does; the session protocol's codec
    ["screens", "survey", "delivery", "dovirir"],  # the forms and screens; the survey; delivery; the support library
    ["flow"],                             # one registration
    ["api"],                              # the exported boundary
]

# Headers named without a folder that belong to a folder of their own.
BARE_HEADERS = {"tallyform.h": "api"}  # the public header: the boundary's alone

SCANNED = ["common", "src", "dovirir", "protocol"]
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
                folder = parts[1] if parts[0] == "src" and len(parts) > 2 else parts[0]
                if folder not in rank:
                    faults.append(f"{relative}: folder '{folder}' stands on no layer (tools/check_layers.py)")
                    continue
                with open(path, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        if "/" in included:
                            target = included.split("/")[0]
                        else:
                            target = BARE_HEADERS.get(included, folder)
                        if target == folder:
                            continue
                        edges.setdefault(folder, set()).add(target)
                        if target not in rank:
                            faults.append(f"{relative}:{number}: includes {included} of '{target}', on no layer")
                        elif rank[target] >= rank[folder]:
                            how = "its own layer" if rank[target] == rank[folder] else "a higher layer"
                            faults.append(f"{relative}:{number}: '{folder}' includes {included} of '{target}', "
                                          f"on {how}")
    faults.extend(Cycles(edges))
    for fault in faults:
        print(fault)
    if faults:
        print(f"check_layers: {len(faults)} include(s) against the layers")
        return 1
    print("check_layers: every include runs down the layers; no folder cycle")
    return 0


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
