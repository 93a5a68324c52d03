// counter_kernels - the ways of updating the diagonal counters, and the choice among them.
// SPDX-License-Identifier: Zlib
//
// A kernel updates the counts of one position for every distance in reach and returns the
// longest matches they give; diagonal_counters holds the counts and the reversed input and calls
// the kernel once per position. Every kernel gives exactly the answers of the portable one, which
// is the reference the tests hold the others to. Each kernel lives in a file of its own; a new
// one is that file, its declaration and its entry in the list at the end of this header.
#pragma once

#include "position_match.h"
#include "stream_format.h"

#include <cstdint>
#include <span>

namespace crunch {

// Count lanes per array: lane d - 1 counts distance d. Kernels may compute lanes up to
// countLanes - 1 whatever the reach (2047 and 2048 are never reported).
inline constexpr std::int32_t countLanes = 2048;
// Count arrays start on this boundary, so that vector kernels load them whole.
inline constexpr std::int32_t countAlignment = 32;

// Updates counts[0..reach) for one position, 1 <= reach <= maxDistance, given the byte there
// (current) and the bytes before it: sources[j] is the byte j + 1 places back, readable for
// j < countLanes. Each count becomes current == sources[lane] ? count + 1 : 0, saturating at
// maxMatchLength. Returns the longest matches over distances 1..reach, and sets greatest to the
// greatest count over them. Lanes from reach on may be written with anything.
using WideUpdate = PositionMatch (*)(const std::uint8_t* sources, std::uint16_t* counts, std::uint8_t current,
                                     std::int32_t reach, std::uint16_t& greatest);
// The same with one byte per count, only called while every count in reach is below 255, so
// that none can overflow (lanes from reach on may wrap; they are never reported).
using NarrowUpdate = PositionMatch (*)(const std::uint8_t* sources, std::uint8_t* counts, std::uint8_t current,
                                       std::int32_t reach, std::uint16_t& greatest);

struct CounterKernel {
    const char* name;           // as tests and the benchmark print it
    bool (*available)();        // whether this machine can run it
    WideUpdate updateWide;      // null only where available() is false
    NarrowUpdate updateNarrow;  // null when the kernel has no byte-wide counts
};

// Sets match from the greatest count and its lane, when the count is long enough to be a match;
// shorter ones are reported as no match.
inline void reportCount(Match& match, std::uint16_t count, std::int32_t lane)
{
    if (count >= minMatchLength) {
        match = {static_cast<std::uint16_t>(lane + 1), count};
    }
}

// The kernels, each defined in its own file (counter_kernel_NAME.cpp).
extern const CounterKernel scalarKernel;
extern const CounterKernel avx2Kernel;
extern const CounterKernel neonKernel;

// Every kernel, the portable reference first and the others from the slowest to the fastest.
inline const CounterKernel* const counterKernels[] = {&scalarKernel, &avx2Kernel, &neonKernel};

// The last kernel of the list that this machine can run.
[[nodiscard]] inline const CounterKernel& fastestKernel()
{
    const CounterKernel* fastest = counterKernels[0];
    for (const CounterKernel* kernel : counterKernels) {
        if (kernel->available()) {
            fastest = kernel;
        }
    }
    return *fastest;
}

} // namespace crunch
