#!/usr/bin/env bash
# cross-mingw - the Windows build with MinGW-w64, its tests and its streams under Wine.
# SPDX-License-Identifier: Zlib
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages cmake g++ g++-mingw-w64-x86-64 wine wine64 googletest
build=$repo_root/build-mingw

# A Wine prefix of the build's own, made before the build: test discovery already runs the
# test programs. A server kept running spares every test the start of a new one; it is this
# prefix's own, and ended with the script.
export WINEPREFIX=$build/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$build"
wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot -i >/dev/null 2>&1 || true

cmake -S "$repo_root" -B "$build" --toolchain "$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" -j"$jobs" --output-on-failure
same_streams "$(native_bin)" "$build/bin/cruncher.exe" "$build/bin/uncruncher.exe" wine
report_time cross-mingw
