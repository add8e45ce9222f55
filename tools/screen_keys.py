#!/usr/bin/env python3
"""The keys of product.ini's "Screen ..." sections, screen by screen, from the
resource script: each screen's title and every control a host may reword,
with the control's identifier and built-in text; and the keys of its
"Messages" section with the built-in messages.

    tools/screen_keys.py              print the tables
    tools/screen_keys.py --write DOC  put each table into DOC between its
                                      <!-- keys DLG_x --> (or Messages) and
                                      <!-- end keys --> lines
    tools/screen_keys.py --check DOC  fail when a table in DOC differs (the
                                      screen_keys_doc test)

A DOC may also show a file of the tree, between <!-- file PATH --> and
<!-- end file --> lines; --write copies it in and --check compares it.
"""
import re
import sys
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
SCRIPT = TOP / "src/resources/talyfrm2.rc"
HEADER = TOP / "src/resources/resource.h"
STRING = r'"((?:[^"]|"")*)"'
KINDS = {"CLS_STATIC": "text", "CLS_EDIT": "field", "CLS_BUTTON": "button"}
# Controls whose text the screen writes itself when it opens (what the
# survey found, the transmission's message): a value given for them is
# replaced at once.
SET_BY_SCREEN = {"IDC_HW_CPU", "IDC_HW_MEMORY", "IDC_HW_VIDEO", "IDC_HW_HARD_DISKS", "IDC_HW_MOUSE",
                 "IDC_MESSAGE"}


def identifiers():
    values = {"IDOK": 1, "IDCANCEL": 2, "IDC_STATIC": -1}
    for m in re.finditer(r"#define (\w+)\s+\(?(-?\d+)\)?", HEADER.read_text()):
        values[m.group(1)] = int(m.group(2))
    return values


def cell(text, whole=False):
    text = text.replace('""', '"').replace("|", "\\|")
    if len(text) > 70 and not whole:
        text = text[:67] + "..."
    return text if text else "(empty)"


def tables():
    ids = identifiers()
    script = SCRIPT.read_text()
    found = {}
    pattern = r"^(DLG_\w+) DIALOG.*?\nCAPTION " + STRING + r".*?\nBEGIN\n(.*?)\nEND"
    for m in re.finditer(pattern, script, re.S | re.M):
        name, caption, body = m.groups()
        rows = ["| Key | Control | Built-in text |", "|---|---|---|",
                "| `Title` | title bar | %s |" % cell(caption)]
        unnamed = 0
        for c in re.finditer(r"CONTROL " + STRING + r",\s*(\w+),\s*(\w+),\s*([^,]*)", body):
            text, ident, cls, style = c.groups()
            value = ids[ident]
            if value == -1:
                unnamed += 1
                key = "Text %d" % unnamed
            else:
                key = str(value)
            kind = KINDS[cls]
            if kind == "field":
                continue  # the user's entry: no product text
            if "BS_GROUPBOX" in style:
                kind = "group box"
            elif "BS_AUTORADIOBUTTON" in style:
                kind = "choice"
            control = kind if value == -1 else "%s `%s`" % (kind, ident)
            shown = "(set by the screen)" if ident in SET_BY_SCREEN else cell(text)
            rows.append("| `%s` | %s | %s |" % (key, control, shown))
        found[name] = "\n".join(rows)
    rows = ["| Key | Built-in text |", "|---|---|"]
    table = re.search(r"^STRINGTABLE\nBEGIN\n(.*?)\nEND", script, re.S | re.M).group(1)
    for m in re.finditer(r"^\s*(IDS_\w+)\s+" + STRING, table, re.M):
        if m.group(1) == "IDS_MISSING_FIELD" or m.group(1).startswith("IDS_PRINT_FAILED") or \
                m.group(1).startswith("IDS_PRINT_CAUSE_"):
            rows.append("| `%s` | %s |" % (m.group(1), cell(m.group(2).replace("\\n", " "), whole=True)))
    found["Messages"] = "\n".join(rows)
    return found


def blocks(doc, found):
    """doc with each marked block replaced by its table, and each marked
    file of the tree (<!-- file PATH --> ... <!-- end file -->) by its text."""
    def replace(m):
        name = m.group(1)
        if name not in found:
            sys.exit("screen_keys: %s names no template" % name)
        return "<!-- keys %s -->\n%s\n<!-- end keys -->" % (name, found[name])

    def include(m):
        text = (TOP / m.group(1)).read_text().rstrip("\n")
        return "<!-- file %s -->\n```ini\n%s\n```\n<!-- end file -->" % (m.group(1), text)
    doc = re.sub(r"<!-- keys (\w+) -->\n.*?<!-- end keys -->", replace, doc, flags=re.S)
    return re.sub(r"<!-- file ([\w./-]+) -->\n.*?<!-- end file -->", include, doc, flags=re.S)


def main(argv):
    found = tables()
    if len(argv) == 1:
        for name, table in found.items():
            print("[%s%s]\n\n%s\n" % ("" if name == "Messages" else "Screen ", name, table))
        return 0
    if len(argv) != 3 or argv[1] not in ("--write", "--check"):
        sys.exit(__doc__)
    path = Path(argv[2])
    doc = path.read_text()
    marked = set(re.findall(r"<!-- keys (\w+) -->", doc))
    missing = sorted(set(found) - marked)
    updated = blocks(doc, found)
    if argv[1] == "--write":
        path.write_text(updated)
        return 0
    if missing:
        print("screen_keys: %s has no table for %s" % (path, ", ".join(missing)))
        return 1
    if updated != doc:
        print("screen_keys: the tables in %s differ from the resource script; "
              "run tools/screen_keys.py --write %s" % (path, path))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
