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

cmake -S "$repo_root" -B "$build" --toolchain "$repo_root/cmake/toolchains/mingw-w64-x86_64.cmake" "${cross_options[@]}"
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" -j"$jobs" --output-on-failure
same_streams "$(native_bin)" "$build/bin/cruncher.exe" "$build/bin/uncruncher.exe" wine

# The Windows zip: both programs and the documents side by side in one folder; the programs
# unpacked from it crunch and expand a file.
(cd "$build" && cpack -G ZIP >/dev/null)
zip=$(find "$build" -maxdepth 1 -name 'crunch-*-windows-x86_64.zip')
unpacked=$(mktemp -d)
(cd "$unpacked" && cmake -E tar xf "$zip")
top=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
for file in cruncher.exe uncruncher.exe README.md CHANGELOG.md FORMAT.md LICENSE; do
  [ -f "$top/$file" ] || { echo "FAIL: $file is not in the folder of $(basename "$zip")"; exit 1; }
done
cp "$repo_root/README.md" "$unpacked/sample.txt"
(cd "$unpacked" && wine "$top/cruncher.exe" sample.txt >/dev/null && wine "$top/uncruncher.exe" sample.txt.pck copy.txt)
cmp "$repo_root/README.md" "$unpacked/copy.txt"
echo "windows zip: $(basename "$zip") holds $(cd "$top" && ls | tr '\n' ' ')and its programs round-trip a file"
rm -rf "$unpacked"
report_time cross-mingw
