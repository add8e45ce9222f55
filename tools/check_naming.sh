#!/usr/bin/env bash
# Checks the names of the native build's own sources (the text routines,
# the protocol, the receiver and their tests) with clang-tidy's
# readability-identifier-naming, set up in .clang-tidy as
# docs/contributing.md states the convention. Needs the build's
# compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS).
#
#   tools/check_naming.sh <native build folder> [top] [clang-tidy]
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
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" |
    xargs -P 4 -n 8 "$tidy" -p "$build" --quiet >"$log" 2>&1 || status=1
if [ $status -ne 0 ]; then
    grep -E 'error:|warning:' "$log" | sort -u
    echo "check_naming: names off the convention (docs/contributing.md, .clang-tidy)"
    exit 1
fi
echo "check_naming: ${#files[@]} sources named by the convention"
