#!/usr/bin/env bash
# Checks that every tracked C/C++ source and header of the project's own
# folders is formatted as .clang-format says, and names each one that is
# not. Resource scripts, generated files and data stay out of it.
#
#   tools/check_format.sh [top] [clang-format]
#
# To format a file: clang-format -i <file> (from the top folder, so that
# .clang-format is found).
set -euo pipefail
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
format=${2:-clang-format}
cd "$top"
folders=(src common dovirir protocol receiver tests samplehost examples fuzz kit)
pattern='\.(c|cc|cpp|h|hpp)$'
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- "${folders[@]}" | grep -E "$pattern")
else
    mapfile -t files < <(find "${folders[@]}" -type f | grep -E "$pattern" | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check_format: no sources found under $top" >&2
    exit 1
fi
off=()
for f in "${files[@]}"; do
    if ! "$format" --dry-run -Werror "$f" >/dev/null 2>&1; then
        off+=("$f")
    fi
done
if [ ${#off[@]} -gt 0 ]; then
    echo "check_format: ${#off[@]} file(s) not formatted as .clang-format says:"
    printf '    %s\n' "${off[@]}"
    echo "check_format: run clang-format -i on them from $top"
    exit 1
fi
echo "check_format: ${#files[@]} files formatted"
