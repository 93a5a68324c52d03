#!/usr/bin/env bash
# compilers [COMPILER...] - builds the whole project with warnings as errors (the dev preset).
# SPDX-License-Identifier: Zlib
#
# Each compiler (default: g++ and clang++) builds in a folder of its own and runs the test suite.
# .ci/run asks for clang++ alone: its release build is GCC's, with warnings as errors.
set -euo pipefail
source "$(dirname "$0")/common.sh"

compilers=("$@")
[ ${#compilers[@]} -gt 0 ] || compilers=(g++ clang++)
ensure_packages cmake g++ clang libgtest-dev libgmock-dev strace
for compiler in "${compilers[@]}"; do
  build=$repo_root/build-dev-$compiler
  (cd "$repo_root" && cmake --preset dev -B "$build" -DCMAKE_CXX_COMPILER="$compiler")
  cmake --build "$build" -j"$jobs"
  ctest --test-dir "$build" -j"$jobs" --output-on-failure
  report_time "compilers $compiler"
done
