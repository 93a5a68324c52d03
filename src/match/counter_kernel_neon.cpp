// counter_kernel_neon - the counter update in NEON registers on 64-bit ARM, 8 or 16 counts per instruction.
// SPDX-License-Identifier: Zlib
//
// The counts are updated a register at a time: 8 counts of 16 bits (256 steps per position at
// full reach) or, while every count in reach fits in a byte, 16 counts of one byte (128 steps).
// The same pass keeps the greatest count of the short range (distances 1..maxShortDistance) and
// of the rest; the nearest distance holding each is then found by testing whole registers from
// the nearest on and only the lanes of the first register that holds it. The last register in
// reach is masked, so lanes beyond reach never count. Gives exactly the portable kernel's
// answers. NEON is part of every AArch64 processor, so the kernel is always available there;
// elsewhere it is not built and reports itself unavailable.
#include "counter_kernels.h"

#if defined(__aarch64__) || defined(_M_ARM64)

#include <algorithm>
#include <arm_neon.h>

namespace crunch {

namespace {

// The operations of one count width; the kernel below is written once for both.
template <typename Count>
struct Width;

// 16-bit counts, 8 per register, saturating at 65535 (maxMatchLength) as the portable kernel does.
template <>
struct Width<std::uint16_t> {
    using Vector = uint16x8_t;
    static constexpr std::int32_t lanes = 8;

    static Vector broadcast(std::uint8_t value) { return vdupq_n_u16(value); }
    static Vector zero() { return vdupq_n_u16(0); }
    // Compares the sources with the byte at the position and carries the counts, in place.
    static Vector update(const std::uint8_t* sources, std::uint16_t* counts, Vector want)
    {
        const Vector equal = vceqq_u16(vmovl_u8(vld1_u8(sources)), want);
        const Vector counted = vandq_u16(vqaddq_u16(vld1q_u16(counts), vdupq_n_u16(1)), equal);
        vst1q_u16(counts, counted);
        return counted;
    }
    static Vector max(Vector a, Vector b) { return vmaxq_u16(a, b); }
    // values with the lanes from count on cleared.
    static Vector keepBelow(Vector values, std::int32_t count)
    {
        static constexpr std::uint16_t laneNumbers[lanes] = {0, 1, 2, 3, 4, 5, 6, 7};
        const Vector below = vcltq_u16(vld1q_u16(laneNumbers), vdupq_n_u16(static_cast<std::uint16_t>(count)));
        return vandq_u16(values, below);
    }
    static std::uint16_t greatest(Vector values) { return vmaxvq_u16(values); }
    static bool holds(const std::uint16_t* counts, std::uint16_t value)
    {
        return vmaxvq_u16(vceqq_u16(vld1q_u16(counts), vdupq_n_u16(value))) != 0;
    }
};

// 8-bit counts, 16 per register; only used while no count can pass 255, so no saturation.
template <>
struct Width<std::uint8_t> {
    using Vector = uint8x16_t;
    static constexpr std::int32_t lanes = 16;

    static Vector broadcast(std::uint8_t value) { return vdupq_n_u8(value); }
    static Vector zero() { return vdupq_n_u8(0); }
    static Vector update(const std::uint8_t* sources, std::uint8_t* counts, Vector want)
    {
        const Vector equal = vceqq_u8(vld1q_u8(sources), want);
        const Vector counted = vandq_u8(vaddq_u8(vld1q_u8(counts), vdupq_n_u8(1)), equal);
        vst1q_u8(counts, counted);
        return counted;
    }
    static Vector max(Vector a, Vector b) { return vmaxq_u8(a, b); }
    static Vector keepBelow(Vector values, std::int32_t count)
    {
        static constexpr std::uint8_t laneNumbers[lanes] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const Vector below = vcltq_u8(vld1q_u8(laneNumbers), vdupq_n_u8(static_cast<std::uint8_t>(count)));
        return vandq_u8(values, below);
    }
    static std::uint16_t greatest(Vector values) { return vmaxvq_u8(values); }
    static bool holds(const std::uint8_t* counts, std::uint16_t value)
    {
        return vmaxvq_u8(vceqq_u8(vld1q_u8(counts), vdupq_n_u8(static_cast<std::uint8_t>(value)))) != 0;
    }
};

// The lane (distance - 1) of the smallest distance from firstLane on whose count is value, which
// must occur below reach. Registers are tested whole from the nearest on; lanes past reach in
// the last register come after the one sought, so they are never reached.
template <typename Count>
std::int32_t nearestLane(const Count* counts, std::int32_t firstLane, std::uint16_t value)
{
    using W = Width<Count>;
    std::int32_t block = firstLane;
    while (!W::holds(counts + block, value)) {
        block += W::lanes;
    }
    std::int32_t lane = block;
    while (counts[lane] != value) {
        ++lane;
    }
    return lane;
}

// Updates the counts of distances 1..reach and returns the matches there and the greatest count.
template <typename Count>
PositionMatch update(const std::uint8_t* sources, Count* counts, std::uint8_t current, std::int32_t reach,
                     std::uint16_t& greatest)
{
    using W = Width<Count>;
    static_assert(maxShortDistance % W::lanes == 0 && countLanes % W::lanes == 0);
    constexpr std::int32_t shortBlocks = maxShortDistance / W::lanes;
    const std::int32_t lastBlock = (reach - 1) / W::lanes;
    const auto want = W::broadcast(current);
    auto shortMax = W::zero();
    for (std::int32_t block = 0; block < std::min(shortBlocks, lastBlock); ++block) {
        shortMax = W::max(shortMax, W::update(sources + block * W::lanes, counts + block * W::lanes, want));
    }
    // Two accumulators over the long range, so that the maxima do not form one chain.
    auto longMaxEven = W::zero();
    auto longMaxOdd = W::zero();
    std::int32_t block = shortBlocks;
    for (; block + 1 < lastBlock; block += 2) {
        longMaxEven = W::max(longMaxEven, W::update(sources + block * W::lanes, counts + block * W::lanes, want));
        longMaxOdd = W::max(longMaxOdd, W::update(sources + (block + 1) * W::lanes, counts + (block + 1) * W::lanes, want));
    }
    for (; block < lastBlock; ++block) {
        longMaxEven = W::max(longMaxEven, W::update(sources + block * W::lanes, counts + block * W::lanes, want));
    }
    const auto last = W::keepBelow(W::update(sources + lastBlock * W::lanes, counts + lastBlock * W::lanes, want),
                                   reach - lastBlock * W::lanes);
    auto longMax = W::max(longMaxEven, longMaxOdd);
    if (lastBlock < shortBlocks) {
        shortMax = W::max(shortMax, last);
    } else {
        longMax = W::max(longMax, last);
    }
    const std::uint16_t shortCount = W::greatest(shortMax);
    const std::uint16_t longCount = W::greatest(longMax);
    greatest = std::max(shortCount, longCount);

    PositionMatch found;
    if (shortCount >= minMatchLength) {
        reportCount(found.shortForm, shortCount, nearestLane(counts, 0, shortCount));
    }
    if (longCount > shortCount) {
        reportCount(found.longest, longCount, nearestLane(counts, maxShortDistance, longCount));
    } else {
        // Nothing further away is longer, so the nearest of the longest is the short one.
        found.longest = found.shortForm;
    }
    return found;
}

bool neonAvailable()
{
    return true;
}

} // namespace

const CounterKernel neonKernel{"neon", neonAvailable, update<std::uint16_t>, update<std::uint8_t>};

} // namespace crunch

#else

namespace crunch {

namespace {
bool neonAvailable()
{
    return false;
}
} // namespace

const CounterKernel neonKernel{"neon", neonAvailable, nullptr, nullptr};

} // namespace crunch

#endif
