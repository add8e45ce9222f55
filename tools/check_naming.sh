#!/usr/bin/env bash
# Checks the names of a build's own sources with clang-tidy's
# readability-identifier-naming, set up in .clang-tidy as
# docs/contributing.md states the convention. Needs the build's
# compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS). Either build
# folder: the native one (the text routines, the protocol, the receiver and
# their tests) or the Windows cross build (both modules, the sample host and
# their tests), whose database tools/clang_compile_db.py first makes one
# clang can read.
#
#   tools/check_naming.sh <build folder> [top] [clang-tidy]
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "${2:-$(dirname "$0")/..}" && pwd)
tidy=${3:-clang-tidy}
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
    echo "check_naming: no $database (configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON)" >&2
    exit 1
fi
# The project's own sources: under the top folder, outside the build folder.
mapfile -t files < <(python3 - "$database" "$top" "$build" <<'PY'
import json, os, sys
database, top, build = sys.argv[1:4]
seen = set()
for entry in json.load(open(database)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(top + os.sep) and not path.startswith(build + os.sep):
        seen.add(path)
print("\n".join(sorted(seen)))
PY
)
if [ ${#files[@]} -eq 0 ]; then
    echo "check_naming: no sources of $top in $database" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/log"
python3 "$top/tools/clang_compile_db.py" "$build" "$work/database"
status=0
printf '%s\n' "${files[@]}" |
    xargs -P 4 -n 8 "$tidy" -p "$work/database" --quiet >"$log" 2>&1 || status=1
if [ $status -ne 0 ]; then
    grep -E 'error:|warning:' "$log" | sort -u
    echo "check_naming: names off the convention (docs/contributing.md, .clang-tidy)"
    exit 1
fi
echo "check_naming: ${#files[@]} sources named by the convention"
