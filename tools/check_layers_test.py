#!/usr/bin/env python3
"""Plants one fault at a time in a small tree and checks that
check_layers.py names it, and that the tree without it passes.

Usage: check_layers_test.py
"""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# A sound tree: a few folders on their layers and a consumer of them.
SOUND = {
    "common/text/append_text.h": "",
    "src/record/reg_record.h": '#include "text/append_text.h"\n',
    "src/flow/flow.cpp": '#include "record/reg_record.h"\n',
    "dovirir/send/send.cpp": '#include "supportlib/dovirir.h"\n',
    "common/supportlib/dovirir.h": "",
    "tests/unit/flow_test.cpp": '#include "flow/flow.h"\n#include "dialog_driver.h"\n',
    "samplehost/samplehost.cpp": '#include "tallyform.h"\n',
}

# (what is planted, the file and its text, a part of the message expected)
PLANTS = [
    ("an upward include", "src/record/up.cpp", '#include "flow/flow.h"\n', "on a higher layer"),
    ("a climbing include", "src/record/climb.cpp", '#include "../flow/flow.h"\n', "climbing out"),
    ("the support library reaching TALYFRM2", "dovirir/send/own.cpp", '#include "record/reg_record.h"\n',
     "of TALYFRM2's own"),
    ("a source directly in src/", "src/loose.cpp", "", "stands on no layer"),
    ("a folder of sources no list knows", "newtool/tool.cpp", "", "neither on a layer nor among the consumers"),
    ("a consumer naming a folder of no layer", "tests/unit/odd_test.cpp", '#include "helpers/x.h"\n',
     "a folder of no layer"),
    ("a consumer climbing out", "samplehost/climb.cpp", '#include "../src/record/reg_record.h"\n',
     "climbing out"),
]


def Run(files):
    with tempfile.TemporaryDirectory() as top:
        for name, text in files.items():
            path = os.path.join(top, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as out:
                out.write(text)
        done = subprocess.run([sys.executable, CHECKER, top], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = []
    status, output = Run(SOUND)
    if status != 0:
        failures.append(f"the sound tree fails:\n{output}")
    for what, name, text, expected in PLANTS:
        status, output = Run(dict(SOUND, **{name: text}))
        if status != 1 or expected not in output or name.split("/")[0] not in output:
            failures.append(f"{what} ({name}) not named as '{expected}':\n{output}")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("check_layers_test: the sound tree passes and every plant is named")
    return 0


if __name__ == "__main__":
    sys.exit(main())
