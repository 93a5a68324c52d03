#!/usr/bin/env bash
# compilers - GCC and Clang each build the whole project with warnings as errors (the dev preset).
# SPDX-License-Identifier: Zlib
#
# The Clang build also runs the test suite (.ci/run has run it with GCC already).
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages cmake g++ clang libgtest-dev libgmock-dev strace
for compiler in g++ clang++; do
  # The dev preset (warnings as errors), in a folder of each compiler's own.
  build=$repo_root/build-dev-$compiler
  (cd "$repo_root" && cmake --preset dev -B "$build" -DCMAKE_CXX_COMPILER="$compiler")
  cmake --build "$build" -j"$jobs"
  if [ "$compiler" = clang++ ] || [ "${CRUNCH_CI_TEST_ALL:-0}" = 1 ]; then
    ctest --test-dir "$build" -j"$jobs" --output-on-failure
  fi
  report_time "compilers $compiler"
done
