# fuzz_common - shared steps of the fuzz scripts: clang's fuzzer runtime and the instrumented build.
# SPDX-License-Identifier: Zlib
# Sourced by run-ci.sh and run-long.sh. Sets $root (the source tree) and $build (the build folder,
# build-fuzz unless CRUNCH_FUZZ_BUILD_DIR says otherwise).

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${CRUNCH_FUZZ_BUILD_DIR:-$root/build-fuzz}

# Installs clang and its fuzzer runtime with apt-get, but only when a probe program cannot be
# linked with -fsanitize=fuzzer,address,undefined.
ensure_fuzzer_runtime() {
    local probe
    probe=$(mktemp -d)
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
    if command -v clang++ >/dev/null &&
        clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
        rm -rf "$probe"
        return 0
    fi
    echo "clang's fuzzer runtime is missing: installing it"
    apt-get update
    if ! command -v clang++ >/dev/null; then
        apt-get install -y clang
    fi
    local major
    major=$(clang++ -dumpversion | cut -d. -f1)
    apt-get install -y "libclang-rt-$major-dev" || apt-get install -y libclang-rt-dev
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe"
    rm -rf "$probe"
}

build_fuzzers() {
    (cd "$root" && cmake --preset fuzz -B "$build")
    cmake --build "$build" -j"${CRUNCH_BUILD_JOBS:-4}" --target decode_fuzzer round_trip_fuzzer repeated_round_trip_fuzzer
}

prepare_fuzzers() {
    ensure_fuzzer_runtime
    build_fuzzers
}

fuzzer_path() {
    echo "$build/tests/fuzz/$1"
}
