#!/usr/bin/env bash
# run-long - runs both libFuzzer targets side by side for a long time, by hand.
# SPDX-License-Identifier: Zlib
#
# Usage: run-long.sh [MINUTES] (default 30). Four runs, each on one core: the decoder, the round
# trip on short inputs (many runs per second), the round trip on inputs up to 64 KiB (a few
# seconds each under the sanitizers; slow units are reported but are not findings), and patterns
# repeated to a few hundred KiB, where an input that takes over 20 seconds is a finding. The corpora
# grow under $build/fuzz-long/ and are kept between runs; logs go to $build/fuzz-long/<run>.log
# and findings to $build/fuzz-findings/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
minutes=${1:-30}
. "$here/fuzz_common.sh"
prepare_fuzzers

run_long() {
    local run=$1 target=$2 corpus=$3 max_len=$4 timeout=${5:-1200}
    local work="$build/fuzz-long/$run" findings="$build/fuzz-findings"
    mkdir -p "$work" "$findings"
    "$(fuzzer_path "$target")" -max_total_time=$((minutes * 60)) -max_len="$max_len" -len_control=0 \
        -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$findings/$run-" "$work" "$here/corpus/$corpus" \
        >"$build/fuzz-long/$run.log" 2>&1
}

pids=()
run_long decode decode_fuzzer decode 8192 &
pids+=($!)
run_long round_trip_short round_trip_fuzzer round_trip 1024 &
pids+=($!)
run_long round_trip_64k round_trip_fuzzer round_trip 65536 &
pids+=($!)
run_long repeated repeated_round_trip_fuzzer repeated_round_trip 4100 20 &
pids+=($!)
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
grep -H -E '^Done|ERROR|deadly' "$build"/fuzz-long/*.log
exit "$status"
