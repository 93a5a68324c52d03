// diagonal_counters - exact longest matches, one position at a time from the end backwards.
// SPDX-License-Identifier: Zlib
#pragma once

#include "counter_kernels.h"
#include "position_match.h"

#include <cstdint>
#include <memory>
#include <span>

namespace crunch {

class DiagonalCounters {
public:
    // Binds input (owned by the caller, which keeps it alive) and updates the counts with
    // kernel, which must be available on this machine and outlive the counters.
    DiagonalCounters(std::span<const std::uint8_t> input, const CounterKernel& kernel);

    // Moves to position, which must be one less than the previous call's (or the last position
    // on the first call, or any position after restart), and returns the longest matches there
    // as the counts give them.
    [[nodiscard]] PositionMatch advance(std::int32_t position);

    // Forgets every count, as if the input ended just after top, the position of the next advance
    // (which may be above the last one). The counts at a position p then equal the true ones for
    // every distance whose match from p ends before top + 1, and for all distances once
    // top + 1 - p reaches maxMatchLength (a count at the cap is true whatever lies beyond); so
    // once no match at p reaches top + 1, or p is that far below it, all of them are true from p
    // down.
    void restart();

private:
    void convertCounts(bool toNarrow);
    [[nodiscard]] const std::uint8_t* sourcesBefore(std::int32_t position);

    std::span<const std::uint8_t> bytes;
    const CounterKernel& kernel;
    // wide[d - 1] is the count of equal bytes from the current position and from d bytes before
    // it, saturated at maxMatchLength. While narrowCurrent, a kernel with byte-wide counts keeps
    // them in narrow[d - 1] instead, and wide is stale.
    std::unique_ptr<std::uint16_t[]> wide;
    std::unique_ptr<std::uint8_t[]> narrow;
    std::uint16_t* wideCounts = nullptr;  // aligned starts of wide and narrow
    std::uint8_t* narrowCounts = nullptr;
    bool narrowCurrent = false;
    std::uint16_t previousGreatest = 0;  // the greatest count at the previous position
    // The input backwards, so that the bytes at distances 1, 2, 3, ... are one ascending slice:
    // reversed[j] = input[reversedTop - j]. Refilled as the position moves down.
    std::unique_ptr<std::uint8_t[]> reversed;
    std::int32_t reversedTop = -1;
};

} // namespace crunch
