#!/usr/bin/env bash
# demo - builds both programs, crunches a sample file, expands it again and compares.
# SPDX-License-Identifier: Zlib
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" -j4 --target cruncher uncruncher >/dev/null

sample="${1:-$root/../shared/corpus/alice29.txt}"
[ -f "$sample" ] || sample="$root/README.md"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
name="$(basename "$sample")"
cp "$sample" "$work/$name"
cd "$work"
"$root/build/bin/cruncher" "$name"
"$root/build/bin/uncruncher" "$name.pck" "$name.out"
echo "File size:$(wc -c < "$name.pck") bytes in $name.pck"
cmp "$name" "$name.out" && echo "Round trip: identical"
