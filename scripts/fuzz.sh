#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for a bounded time from the seeds in fuzz/seeds. A crash or a
# sanitizer report fails the run; the input that caused it is left in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=build/fuzz/findings
mkdir -p "$findings"
for target in manifest file_url content_decoder; do
    corpus=$(mktemp -d)
    echo "fuzzing $target for ${seconds}s"
    if ! build/fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "$corpus" "fuzz/seeds/$target" \
        >"$findings/$target.log" 2>&1; then
        tail -n 40 "$findings/$target.log"
        echo "fuzz_$target found a fault; see $findings" >&2
        rm -rf "$corpus"
        exit 1
    fi
    grep -E '^stat::number_of_executed_units' "$findings/$target.log" || true
    rm -rf "$corpus"
done
