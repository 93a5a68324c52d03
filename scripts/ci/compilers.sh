#!/usr/bin/env bash
# compilers [--unit] [COMPILER...] - builds the whole project with warnings as errors (the dev preset).
# SPDX-License-Identifier: Zlib
#
# Each compiler (default: g++ and clang++) builds everything in a folder of its own, optimised
# without debug information, and runs the test suite; with --unit, the unit tests alone. .ci/run
# asks for clang++ with --unit: its own builds are GCC's (the release one with warnings as
# errors) and run the whole suite.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ctest_args=()
if [ "${1:-}" = --unit ]; then
  ctest_args=(-L unit)
  shift
fi
compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(g++ clang++)
ensure_packages cmake g++ clang libgtest-dev libgmock-dev strace
for compiler in "${compilers[@]}"; do
  build=$repo_root/build-dev-$compiler
  (cd "$repo_root" && cmake --preset dev -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Release)
  cmake --build "$build" -j"$jobs"
  ctest --test-dir "$build" -j"$jobs" --output-on-failure "${ctest_args[@]}"
  report_time "compilers $compiler"
done
