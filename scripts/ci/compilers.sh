#!/usr/bin/env bash
# compilers - GCC and Clang each build the whole project with warnings as errors and pass the
# test suite.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages cmake g++ clang libgtest-dev libgmock-dev strace
for compiler in g++ clang++; do
  build=$repo_root/build-$compiler
  cmake -S "$repo_root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$compiler" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  cmake --build "$build" -j"$jobs"
  ctest --test-dir "$build" -j"$jobs" --output-on-failure
  report_time "compilers $compiler"
done
