#!/usr/bin/env bash
# run-ci - builds both libFuzzer targets and runs each for a fixed, reproducible number of runs.
# SPDX-License-Identifier: Zlib
#
# Each run starts from the committed seed corpus and a fresh empty working corpus (new inputs go
# there, never into the committed one), with a fixed seed, so two runs of this script do the same
# work. Sized for a few minutes on a two-core machine. A finding stops the script with a non-zero
# status and leaves its reproducer under $build/fuzz-findings/; copy it into
# reproducers/<target>/ so that the replay test keeps it fixed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/fuzz_common.sh"
prepare_fuzzers

# run_fixed TARGET CORPUS RUNS MAX_LEN [TIMEOUT]: TIMEOUT is libFuzzer's limit in seconds per
# input (default its own, 1200).
run_fixed() {
    local target=$1 corpus=$2 runs=$3 max_len=$4 timeout=${5:-1200}
    local work="$build/fuzz-work/$target" findings="$build/fuzz-findings"
    rm -rf "$work"
    mkdir -p "$work" "$findings"
    echo "== $target: $runs runs"
    "$(fuzzer_path "$target")" -seed=1 -runs="$runs" -len_control=0 -reload=0 -max_len="$max_len" \
        -timeout="$timeout" -print_final_stats=1 -artifact_prefix="$findings/$target-" "$work" "$here/corpus/$corpus"
}

# About a minute each on one core. The search is slow under the sanitizers, so the CI round trip
# keeps its inputs short (seeds are cut to max_len); run-long.sh covers the full 64 KiB.
run_fixed decode_fuzzer decode 100000 8192
run_fixed round_trip_fuzzer round_trip 5000 512
# Patterns repeated to 64..368 KiB, about half a second each here: a slow path in the match finder
# (work per byte that grows with the input) shows up as a timeout.
run_fixed repeated_round_trip_fuzzer repeated_round_trip 60 4100 20
