// counter_kernel_scalar - the portable counter update, one count at a time; the reference kernel.
// SPDX-License-Identifier: Zlib
//
// Plain loops over the lanes in reach: the update, the greatest count of the short range
// (distances 1..maxShortDistance) and of the rest, and the first lane holding each. The
// compiler vectorises the reductions where it can; the answers are the definition the other
// kernels are tested against.
#include "counter_kernels.h"

#include <algorithm>

namespace crunch {

namespace {

constexpr std::uint16_t saturatedCount = maxMatchLength;

// The greatest of counts[from..to - 1], 0 for none.
std::uint16_t greatestOf(const std::uint16_t* counts, std::int32_t from, std::int32_t to)
{
    std::uint16_t greatest = 0;
    for (std::int32_t lane = from; lane < to; ++lane) {
        greatest = std::max(greatest, counts[lane]);
    }
    return greatest;
}

// The first lane from on whose count is value, which must occur: the smallest such distance.
std::int32_t firstOf(const std::uint16_t* counts, std::int32_t from, std::uint16_t value)
{
    std::int32_t lane = from;
    while (counts[lane] != value) {
        ++lane;
    }
    return lane;
}

PositionMatch updateScalar(const std::uint8_t* sources, std::uint16_t* counts, std::uint8_t current, std::int32_t reach,
                           std::uint16_t& greatest)
{
    for (std::int32_t lane = 0; lane < reach; ++lane) {
        const std::uint16_t carried = counts[lane];
        const auto count = static_cast<std::uint16_t>(carried + (carried != saturatedCount ? 1 : 0));
        counts[lane] = sources[lane] == current ? count : 0;
    }
    const std::int32_t shortTo = std::min(reach, maxShortDistance);
    const std::uint16_t shortCount = greatestOf(counts, 0, shortTo);
    const std::uint16_t longCount = greatestOf(counts, shortTo, reach);
    greatest = std::max(shortCount, longCount);
    PositionMatch found;
    if (shortCount >= minMatchLength) {
        reportCount(found.shortForm, shortCount, firstOf(counts, 0, shortCount));
    }
    if (longCount > shortCount) {
        reportCount(found.longest, longCount, firstOf(counts, shortTo, longCount));
    } else {
        // Nothing further away is longer, so the nearest of the longest is the short one.
        found.longest = found.shortForm;
    }
    return found;
}

bool alwaysAvailable()
{
    return true;
}

} // namespace

const CounterKernel scalarKernel{"scalar", alwaysAvailable, updateScalar, nullptr};

} // namespace crunch
