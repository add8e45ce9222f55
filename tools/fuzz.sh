#!/usr/bin/env bash
# Builds the fuzzers of the text-only routines natively (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) into build-fuzz/ and runs
# every harness for the given number of seconds (default 60), all at once.
#
#     tools/fuzz.sh [seconds]
#
# Each harness keeps its corpus in build-fuzz/corpus/<harness>, so later runs
# start from what earlier ones found, and writes an input that breaks it to
# build-fuzz/findings/. The test command runs this with a few seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-60}"
build="${TALLYFORM_FUZZ_BUILD_DIR:-$top/build-fuzz}"

cmake -S "$top/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${TALLYFORM_FUZZ_JOBS:-4}" >/dev/null

mkdir -p "$build/corpus" "$build/findings" "$build/logs"
pids=()
names=()
for harness in "$build"/*_fuzz; do
    name=$(basename "$harness")
    corpus="$build/corpus/$name"
    mkdir -p "$corpus"
    seeds=()
    [ -d "$top/fuzz/seeds/$name" ] && seeds+=("$top/fuzz/seeds/$name")
    "$harness" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=1024 \
        -artifact_prefix="$build/findings/$name-" "$corpus" "${seeds[@]}" \
        >"$build/logs/$name.log" 2>&1 &
    pids+=("$!")
    names+=("$name")
done

failed=0
for i in "${!pids[@]}"; do
    name=${names[$i]}
    log="$build/logs/$name.log"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        speed=$(grep -o 'exec/s: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
        printf 'fuzz: %-22s passed  %10s runs  %8s exec/s\n' "$name" "${runs:-?}" "${speed:-?}"
    else
        failed=1
        printf 'fuzz: %-22s FAILED, see %s\n' "$name" "$log"
        grep -E 'ERROR|check failed|runtime error|Test unit written' "$log" | head -n 5 | sed 's/^/    /'
    fi
done
exit $failed
