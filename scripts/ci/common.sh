# common.sh - what the cross and compiler CI scripts share; sourced, not run.
# SPDX-License-Identifier: Zlib
#
# Packages, the native build, and the check that another build writes exactly the native
# build's streams.

# The repository root, whichever script sourced this.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${CRUNCH_CI_JOBS:-4}

# Installs the Debian packages that are not installed yet.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
}

# The native release programs that every other build is compared with, in build/bin (built
# unless .ci/run has built them already).
native_bin() {
  if [ ! -x "$repo_root/build/bin/cruncher" ] || [ ! -x "$repo_root/build/bin/uncruncher" ]; then
    cmake -S "$repo_root" -B "$repo_root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$repo_root/build" -j"$jobs" --target cruncher uncruncher >/dev/null
  fi
  echo "$repo_root/build/bin"
}

# The inputs of the stream comparison: the golden inputs, the round-trip fuzz seeds and, when
# there is one, every file of the corpus (CRUNCH_CORPUS_DIR, by default ../shared/corpus), or the
# first CRUNCH_CI_CORPUS_FILES of them by name.
stream_inputs() {
  local corpus=${CRUNCH_CORPUS_DIR:-$repo_root/../shared/corpus}
  find "$repo_root/tests/data/golden" -type f ! -name '*.pck'
  find "$repo_root/tests/fuzz/corpus/round_trip" -type f
  if [ -d "$corpus" ]; then
    find "$corpus" -maxdepth 1 -type f | sort | head -n "${CRUNCH_CI_CORPUS_FILES:-1000000}"
  else
    echo "no corpus at $corpus: the stream comparison covers the test inputs only" >&2
  fi
}

# same_streams NATIVE_BIN OTHER_CRUNCHER OTHER_UNCRUNCHER [RUNNER...]
# Crunches every input with both builds, in the default and the optimal mode, and requires the
# same report and byte-identical streams; then the other build's uncruncher must give back the
# input. RUNNER (wine, qemu-user and its options) starts the other build's programs.
same_streams() {
  local native=$1 cruncher=$2 uncruncher=$3
  shift 3
  local work
  work=$(mktemp -d)
  mkdir "$work/native" "$work/other"
  local count=0 input name mode
  while IFS= read -r input; do
    name=$(basename "$input")
    for mode in default optimal; do
      local option=()
      [ "$mode" = optimal ] && option=(--optimal)
      cp "$input" "$work/native/$name"
      cp "$input" "$work/other/$name"
      (cd "$work/native" && "$native/cruncher" "${option[@]}" "$name" >report)
      (cd "$work/other" && "$@" "$cruncher" "${option[@]}" "$name" >report)
      if ! cmp -s "$work/native/report" "$work/other/report"; then
        echo "FAIL: the $mode report differs for $input"
        diff "$work/native/report" "$work/other/report" | head -5
        rm -rf "$work"
        return 1
      fi
      if ! cmp "$work/native/$name.pck" "$work/other/$name.pck"; then
        echo "FAIL: the $mode stream differs for $input"
        rm -rf "$work"
        return 1
      fi
      (cd "$work/other" && "$@" "$uncruncher" "$name.pck" expanded >/dev/null)
      if ! cmp "$input" "$work/other/expanded"; then
        echo "FAIL: the $mode stream of $input does not expand to it"
        rm -rf "$work"
        return 1
      fi
      rm -f "$work"/native/* "$work"/other/*
      count=$((count + 1))
    done
  done < <(stream_inputs)
  rm -rf "$work"
  echo "same streams: $count crunches (default and optimal mode) byte-identical to the native build's and expanded back"
}

# Configure options of every cross build. The target depackers' tests run their simulators on the
# build machine, linked with its libraries: the native build runs them, the cross builds report
# them as skipped (CI would otherwise require the tools for the target too).
cross_options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCRUNCH_REQUIRE_TARGET_TOOLS=OFF)

# Prints how long the script has run so far, for the CI log.
report_time() {
  echo "$1: ${SECONDS}s"
}
