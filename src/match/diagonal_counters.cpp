// diagonal_counters - exact longest matches, one position at a time from the end backwards.
// SPDX-License-Identifier: Zlib
//
// For a position p and a distance d, let c_d(p) be the number of equal bytes when comparing the
// input from p and from p - d onwards, capped at maxMatchLength. Walking backwards,
//     c_d(p) = in[p] == in[p - d] ? min(c_d(p + 1) + 1, maxMatchLength) : 0,
// with c_d = 0 past the end of the input. That recurrence is the whole method: it gives exactly
// what a direct comparison gives, the end of the input and the length cap included, because a
// direct comparison from p is the comparison of in[p] followed by the one from p + 1. The longest
// match at p is the greatest c_d(p) over d = 1..maxDistance (the smallest d among equal ones),
// the short one the same over d = 1..maxShortDistance; both count only from minMatchLength on.
//
// One counter per distance, updated in place at every position by a kernel (counter_kernels.h).
// The bytes in[p - d] for d = 1, 2, 3, ... are read from a reversed copy of the input near p,
// where they form one ascending slice, so counters and bytes line up lane by lane in vector
// registers. A count grows by at most one per position, so the greatest count of the previous
// position says when every count fits in a byte; kernels that have byte-wide counts then use
// them, and the counts switch width where needed.
//
// Cost: maxDistance counter updates per position, whatever the data, so runs, periods and random
// bytes take about the same time as text. Memory: countLanes counts of each width and a reversed
// window of about 18 KB, whatever the input size. The method is the wrong choice where few
// earlier positions share the next two bytes, as in most text and binary data, which the pair
// matcher serves for much less; the match finder uses the counters where many do (small
// alphabets, long periodic stretches), since their cost does not depend on the data. restart()
// lets them start anywhere: counts that begin at zero are exact once no match reaches back to
// where they began.
#include "diagonal_counters.h"

#include "stream_format.h"

#include <algorithm>

namespace crunch {

namespace {

// Positions the reversed window serves before it is refilled.
constexpr std::int32_t refillStep = 16384;
constexpr std::int32_t reversedSize = countLanes + refillStep;

// Byte-wide counts are used while the greatest count of the previous position is below
// narrowLimit (so every count now fits in a byte), and resumed once it falls below narrowReturn.
constexpr std::uint16_t narrowLimit = 255;
constexpr std::uint16_t narrowReturn = 192;

// Reserves room to align the start for whole-register loads.
template <typename Count>
Count* alignedCounts(std::unique_ptr<Count[]>& storage)
{
    storage = std::make_unique<Count[]>(countLanes + countAlignment);
    void* start = storage.get();
    std::size_t room = (countLanes + countAlignment) * sizeof(Count);
    return static_cast<Count*>(std::align(countAlignment, countLanes * sizeof(Count), start, room));
}
} // namespace

DiagonalCounters::DiagonalCounters(std::span<const std::uint8_t> input, const CounterKernel& matchKernel)
    : bytes(input), kernel(matchKernel), reversed(std::make_unique<std::uint8_t[]>(reversedSize))
{
    wideCounts = alignedCounts(wide);
    narrowCounts = alignedCounts(narrow);
}

PositionMatch DiagonalCounters::advance(std::int32_t position)
{
    const std::int32_t reach = std::min(position, maxDistance);
    if (reach == 0) {
        previousGreatest = 0;
        return {};
    }
    // Narrow counts while every count fits in a byte; back to them only well below that, so
    // that inputs with matches near 255 bytes do not switch at every position.
    const bool wantNarrow = kernel.updateNarrow != nullptr &&
                            (narrowCurrent ? previousGreatest < narrowLimit : previousGreatest < narrowReturn);
    if (wantNarrow != narrowCurrent) {
        convertCounts(wantNarrow);
        narrowCurrent = wantNarrow;
    }
    const std::uint8_t current = bytes[static_cast<std::size_t>(position)];
    const std::uint8_t* sources = sourcesBefore(position);
    if (narrowCurrent) {
        return kernel.updateNarrow(sources, narrowCounts, current, reach, previousGreatest);
    }
    return kernel.updateWide(sources, wideCounts, current, reach, previousGreatest);
}

void DiagonalCounters::restart()
{
    std::fill_n(wideCounts, countLanes, 0);
    std::fill_n(narrowCounts, countLanes, 0);
    previousGreatest = 0;
    // The reversed window may not reach up to the next position; the next advance refills it.
    reversedTop = -1;
}

// The counts are all below 255 when they become narrow, so nothing is lost either way (the
// unused top lanes excepted, which are never reported).
void DiagonalCounters::convertCounts(bool toNarrow)
{
    for (std::int32_t lane = 0; lane < countLanes; ++lane) {
        if (toNarrow) {
            narrowCounts[lane] = static_cast<std::uint8_t>(wideCounts[lane]);
        } else {
            wideCounts[lane] = narrowCounts[lane];
        }
    }
}

const std::uint8_t* DiagonalCounters::sourcesBefore(std::int32_t position)
{
    if (reversedTop < 0 || reversedTop - position + 1 + countLanes > reversedSize) {
        reversedTop = position - 1;
        const std::int32_t filled = std::min(reversedSize, reversedTop + 1);
        const std::uint8_t* end = bytes.data() + reversedTop + 1;
        std::reverse_copy(end - filled, end, reversed.get());
    }
    return reversed.get() + (reversedTop - position + 1);
}

} // namespace crunch
