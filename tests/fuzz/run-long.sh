#!/usr/bin/env bash
# run-long - runs both libFuzzer targets side by side for a long time, by hand.
#
# Usage: run-long.sh [MINUTES] (default 30). The corpora grow under $build/fuzz-long/ and are
# kept between runs; logs go to $build/fuzz-long/<target>.log and findings to
# $build/fuzz-findings/. The round trip takes inputs up to 64 KiB here.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${CRUNCH_FUZZ_BUILD_DIR:-$root/build-fuzz}
minutes=${1:-30}
. "$here/fuzz_common.sh"

ensure_fuzzer_runtime
build_fuzzers

run_long() {
    local target=$1 corpus=$2 max_len=$3
    local work="$build/fuzz-long/$target" findings="$build/fuzz-findings"
    mkdir -p "$work" "$findings"
    "$(fuzzer_path "$target")" -max_total_time=$((minutes * 60)) -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="$findings/$target-" "$work" "$here/corpus/$corpus" >"$build/fuzz-long/$target.log" 2>&1
}

run_long decode_fuzzer decode 8192 &
decode_pid=$!
run_long round_trip_fuzzer round_trip 65536 &
round_trip_pid=$!
status=0
wait "$decode_pid" || status=1
wait "$round_trip_pid" || status=1
tail -n 12 "$build"/fuzz-long/*.log
exit "$status"
