// diagonal_counters - exact longest matches, one position at a time from the end backwards.
#pragma once

#include "position_match.h"

#include <cstdint>
#include <memory>
#include <span>

namespace crunch {

// How the counters are updated. Both kernels give identical answers; Avx2 is the fast one on
// x86-64 processors that have it, Scalar runs everywhere and is the reference for it.
enum class MatchKernel { Scalar, Avx2 };

// True when kernel can run on this machine.
[[nodiscard]] bool kernelAvailable(MatchKernel kernel);
// The fastest kernel this machine can run.
[[nodiscard]] MatchKernel fastestKernel();

class DiagonalCounters {
public:
    // Binds input (owned by the caller, which keeps it alive). The first call of advance must be
    // for the last position. Requires kernelAvailable(kernel).
    DiagonalCounters(std::span<const std::uint8_t> input, MatchKernel kernel);

    // Moves to position, which must be one less than the previous call's (or the last position
    // on the first call), and returns the longest matches there.
    [[nodiscard]] PositionMatch advance(std::int32_t position);

private:
    void makeRoomBelow(std::int32_t position);
    void convertCounts(std::int32_t position, bool toNarrow);
    [[nodiscard]] PositionMatch advanceScalar(std::int32_t position);
    [[nodiscard]] PositionMatch advanceVector(std::int32_t position);

    std::span<const std::uint8_t> bytes;
    MatchKernel kernel;
    // counters[s - base] is the count of equal bytes from source s and from the current
    // position on (the diagonal at distance position - s), saturated at maxMatchLength.
    // While narrowCurrent, the vector kernel keeps the same counts in narrow[s - base] instead,
    // one byte each, and counters is stale.
    std::unique_ptr<std::uint16_t[]> counters;
    std::unique_ptr<std::uint8_t[]> narrow;
    std::int32_t base = 0;
    bool narrowCurrent = false;
    std::uint16_t previousGreatest = 0;  // the greatest count at the previous position
};

} // namespace crunch
