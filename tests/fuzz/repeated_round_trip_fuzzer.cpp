// repeated_round_trip_fuzzer - the fuzzer's bytes repeated to a few hundred KiB, crunched and expanded.
// SPDX-License-Identifier: Zlib
//
// Long repetitive inputs are where a match finder's slow paths hide: every position inside a
// repeat has a match, at every multiple of the period at once, and past 64 KiB those matches
// reach the length cap. The round-trip target stops at 64 KiB, so this one builds such inputs:
//   byte 0      the size: 64 KiB plus 0 to 19 steps of 16 KiB (up to 368 KiB),
//   bytes 1..3  a step (big-endian, 0 for none): the byte at every multiple of it is changed,
//   the rest    the pattern, repeated to the size (at least one byte; up to 4 KiB, so that the
//               period is within the reach of matches as often as not).
// Each input is checked in every mode as round_trip_check.h says. Run it with -timeout: the work
// per input byte is bounded, so a slow path shows up as a timeout.
#include "round_trip_check.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t headerBytes = 4;
constexpr std::size_t maxPatternBytes = 4096;
constexpr std::size_t baseSize = 64 * 1024;
constexpr std::size_t sizeStep = 16 * 1024;
constexpr std::size_t sizeSteps = 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size <= headerBytes || size > headerBytes + maxPatternBytes) {
        return 0;
    }
    const std::size_t repeatedSize = baseSize + data[0] % sizeSteps * sizeStep;
    const std::size_t changeEvery = std::size_t{data[1]} << 16 | std::size_t{data[2]} << 8 | data[3];
    const std::uint8_t* pattern = data + headerBytes;
    const std::size_t period = size - headerBytes;
    std::vector<std::uint8_t> input(repeatedSize);
    for (std::size_t i = 0; i < repeatedSize; ++i) {
        input[i] = pattern[i % period];
    }
    for (std::size_t at = changeEvery; changeEvery != 0 && at < repeatedSize; at += changeEvery) {
        input[at] ^= 0x5A;
    }
    crunch::fuzz::checkEveryMode(input);
    return 0;
}
