#!/usr/bin/env bash
# cross-linux TARGET - a Linux cross build (aarch64, s390x or i686), its tests and its streams.
# SPDX-License-Identifier: Zlib
#
# The test suite (under qemu-user without its slowest rows) and the stream comparison, under
# qemu-user where the target is another machine.
#
# aarch64 is 64-bit ARM, s390x big-endian 64-bit, i686 32-bit x86 (run directly by the x86-64
# kernel). The toolchain file cmake/toolchains/TARGET-linux-gnu.cmake names the compilers and the
# emulator.
set -euo pipefail
source "$(dirname "$0")/common.sh"

target=${1:?usage: cross-linux.sh aarch64|s390x|i686}
# Under qemu the slowest rows are left out: the direct scans over whole corpus files and the 1 MiB
# in-place gaps, which take minutes there and repeat what the native suite checks with the same
# portable code. aarch64 runs everything else, the match finder tests that hold the NEON kernel to
# the portable one at every position of every generated input and corpus prefix included. s390x,
# the slowest to emulate, builds the programs and the unit tests, runs those, and compares the
# streams of a few inputs: byte order shows in every unit and in every stream.
slow_rows='CorpusFile\.EveryAnswerIsTheDirectScans|InPlaceGenerated'
targets=(all)
ctest_args=()
case $target in
  aarch64)
    packages=(g++-aarch64-linux-gnu qemu-user) emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
    ctest_args=(-E "$slow_rows")
    ;;
  s390x)
    packages=(g++-s390x-linux-gnu qemu-user) emulator=(qemu-s390x -L /usr/s390x-linux-gnu)
    targets=(unit_tests cruncher uncruncher)
    ctest_args=(-L unit -E "$slow_rows|EqualsTheDirectSearchStreamOnCorpusPieces")
    export CRUNCH_CI_CORPUS_FILES=3
    ;;
  i686) packages=(g++-i686-linux-gnu) emulator=() ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
ensure_packages cmake g++ strace googletest "${packages[@]}"
build=$repo_root/build-$target

cmake -S "$repo_root" -B "$build" --toolchain "$repo_root/cmake/toolchains/$target-linux-gnu.cmake" "${cross_options[@]}"
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
[ ${#ctest_args[@]} -eq 0 ] || echo "under the emulator, only: ctest ${ctest_args[*]}"
ctest --test-dir "$build" -j"$jobs" --output-on-failure "${ctest_args[@]}"
same_streams "$(native_bin)" "$build/bin/cruncher" "$build/bin/uncruncher" "${emulator[@]}"
report_time "cross-linux $target"
