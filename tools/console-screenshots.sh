#!/usr/bin/env bash
# Takes the web console's screenshots for docs/console.md: runs the console's
# browser test (a registration sent through the sample host and our support
# library, records from the protocol client) and keeps a PNG of each page in
# docs/images/console-*.png. Needs scripts/build.sh to have run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${TALLYFORM_BUILD_DIR:-$top/build}"
mkdir -p "$top/docs/images"
TALLYFORM_RECEIVER="$build/native/receiver/tallyform-receiver" \
TALLYFORM_TOP="$top" \
TALLYFORM_WINDOWS_BIN="$build/bin" \
TALLYFORM_SCREENSHOTS="$top/docs/images" \
PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 "$top/receiver/tests/scripts/console_browser_test.py"
ls -l "$top"/docs/images/console-*.png
