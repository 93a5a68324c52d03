// counter_kernel_avx2 - the counter update in AVX2 registers, 16 or 32 counts per instruction.
// SPDX-License-Identifier: Zlib
//
// The counts are updated a register at a time: 16 counts of 16 bits (128 steps per position)
// or, while every count in reach fits in a byte, 32 counts of one byte (64 steps). The greatest
// count is found in the same pass, which also keeps the greatest of each group of 128 distances;
// the nearest distance holding it is then found by testing the group maxima from the nearest on
// and scanning only the blocks of the first group that holds it. Gives exactly the portable
// kernel's answers. Compiled on x86 only, with the instructions enabled per function, so that the
// rest of the program runs on processors without AVX2; elsewhere the kernel reports itself
// unavailable.
#include "counter_kernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)

#include <bit>
#include <immintrin.h>

namespace crunch {

namespace {

static_assert(countLanes >= maxDistance && countLanes - maxDistance < 16);

// The operations of one count width; the kernel below is written once for both.
template <typename Count>
struct Width;

// 16-bit counts, 16 per register.
template <>
struct Width<std::uint16_t> {
    static constexpr std::int32_t lanes = 16;

    __attribute__((target("avx2"), always_inline)) static __m256i broadcast(std::uint16_t value)
    {
        return _mm256_set1_epi16(static_cast<std::int16_t>(value));
    }
    // Compares the sources with the byte at the position and carries the counts, in place.
    __attribute__((target("avx2"), always_inline)) static __m256i update(const std::uint8_t* sources,
                                                                         std::uint16_t* counts, __m256i want)
    {
        const __m256i wide = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sources)));
        const __m256i equal = _mm256_cmpeq_epi16(wide, want);
        const __m256i carried = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts));
        const __m256i counted = _mm256_and_si256(_mm256_adds_epu16(carried, _mm256_set1_epi16(1)), equal);
        _mm256_store_si256(reinterpret_cast<__m256i*>(counts), counted);
        return counted;
    }
    __attribute__((target("avx2"), always_inline)) static __m256i max(__m256i a, __m256i b)
    {
        return _mm256_max_epu16(a, b);
    }
    // All ones in the lanes below count, zero above.
    __attribute__((target("avx2"), always_inline)) static __m256i lanesBelow(std::int32_t count)
    {
        return _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<std::int16_t>(count)),
                                  _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    }
    // One bit per byte of the lanes that equal want.
    __attribute__((target("avx2"), always_inline)) static std::uint32_t equalBytes(__m256i values, __m256i want)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(values, want)));
    }
    // One bit per lane of the two blocks from counts, in lane order, for the lanes equal to want.
    __attribute__((target("avx2"), always_inline)) static std::uint32_t equalPair(const std::uint16_t* counts,
                                                                                  __m256i want)
    {
        const __m256i low = _mm256_cmpeq_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(counts)), want);
        const __m256i high =
            _mm256_cmpeq_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(counts + lanes)), want);
        // Packing interleaves the 128-bit halves; the permutation puts the lanes back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
    }
    __attribute__((target("avx2"), always_inline)) static std::uint16_t greatest(__m256i values)
    {
        const __m128i halves = _mm_max_epu16(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
        // The minimum of the complements is the complement of the maximum.
        const __m128i least = _mm_minpos_epu16(_mm_xor_si128(halves, _mm_set1_epi16(-1)));
        return static_cast<std::uint16_t>(~_mm_cvtsi128_si32(least));
    }
};

// 8-bit counts, 32 per register; only used while no count can pass 255, so no saturation.
template <>
struct Width<std::uint8_t> {
    static constexpr std::int32_t lanes = 32;

    __attribute__((target("avx2"), always_inline)) static __m256i broadcast(std::uint8_t value)
    {
        return _mm256_set1_epi8(static_cast<char>(value));
    }
    __attribute__((target("avx2"), always_inline)) static __m256i update(const std::uint8_t* sources,
                                                                         std::uint8_t* counts, __m256i want)
    {
        const __m256i equal = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources)), want);
        const __m256i carried = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts));
        const __m256i counted = _mm256_and_si256(_mm256_add_epi8(carried, _mm256_set1_epi8(1)), equal);
        _mm256_store_si256(reinterpret_cast<__m256i*>(counts), counted);
        return counted;
    }
    __attribute__((target("avx2"), always_inline)) static __m256i max(__m256i a, __m256i b)
    {
        return _mm256_max_epu8(a, b);
    }
    __attribute__((target("avx2"), always_inline)) static __m256i lanesBelow(std::int32_t count)
    {
        return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(count)),
                                 _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                  20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31));
    }
    __attribute__((target("avx2"), always_inline)) static std::uint32_t equalBytes(__m256i values, __m256i want)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(values, want)));
    }
    __attribute__((target("avx2"), always_inline)) static std::uint32_t equalPair(const std::uint8_t* counts,
                                                                                  __m256i want)
    {
        return equalBytes(_mm256_load_si256(reinterpret_cast<const __m256i*>(counts)), want);
    }
    __attribute__((target("avx2"), always_inline)) static std::uint16_t greatest(__m256i values)
    {
        const __m128i halves = _mm_max_epu8(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
        const __m128i words = _mm_and_si128(_mm_max_epu8(halves, _mm_srli_epi16(halves, 8)), _mm_set1_epi16(0xFF));
        const __m128i least = _mm_minpos_epu16(_mm_xor_si128(words, _mm_set1_epi16(-1)));
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(~_mm_cvtsi128_si32(least)));
    }
};

// Lane (distance - 1) of the smallest distance in blocks first..last whose count is value; the
// scan starts at the nearest block and stops at the first that holds it.
template <typename Count>
__attribute__((target("avx2"))) std::int32_t nearestLane(const Count* counts, std::int32_t first, std::int32_t last,
                                                         std::uint16_t value)
{
    using W = Width<Count>;
    const __m256i want = W::broadcast(static_cast<Count>(value));
    for (std::int32_t block = first; block <= last; ++block) {
        const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(counts + block * W::lanes));
        const std::uint32_t mask = W::equalBytes(lanes, want);
        if (mask != 0) {
            return block * W::lanes + std::countr_zero(mask) / static_cast<std::int32_t>(sizeof(Count));
        }
    }
    return 0;
}

// With every distance in reach, the counts form groups of groupLanes lanes: group 0 is exactly
// the short range and groups 1.. the rest. The update keeps the greatest count of each group, so
// the nearest lane holding the greatest long count is found by testing groups from the nearest
// on and then only the blocks of the first group that holds it, instead of every block up to it.
constexpr std::int32_t groupLanes = maxShortDistance;
constexpr std::int32_t groupCount = countLanes / groupLanes;
static_assert(countLanes % groupLanes == 0 && countLanes - maxDistance < 32);

// The first lane of the group at counts whose count is value, which must occur there; without
// branches, since which lane it is varies from one position to the next.
template <typename Count>
__attribute__((target("avx2"), always_inline)) inline std::int32_t firstInGroup(const Count* counts,
                                                                                std::uint16_t value)
{
    using W = Width<Count>;
    // equalPair covers 32 lanes, so a group is four of them.
    static_assert(groupLanes == 4 * 32);
    const __m256i want = W::broadcast(static_cast<Count>(value));
    const std::uint64_t near = W::equalPair(counts, want) | std::uint64_t{W::equalPair(counts + 32, want)} << 32;
    const std::uint64_t far = W::equalPair(counts + 64, want) | std::uint64_t{W::equalPair(counts + 96, want)} << 32;
    return near != 0 ? std::countr_zero(near) : 64 + std::countr_zero(far);
}

// The reported matches from the greatest short and long counts. The nearest lane holding the
// long count is searched from the group maxima when there are any, else in blocks from the
// first long one to lastBlock. The scans run upwards, so they meet a lane below reach before any
// lane beyond it.
template <typename Count>
__attribute__((target("avx2"), always_inline)) inline PositionMatch
nearestMatches(const Count* counts, std::uint16_t shortCount, std::uint16_t longCount, const __m256i* groupMax,
               std::int32_t lastBlock)
{
    using W = Width<Count>;
    PositionMatch found;
    if (shortCount >= minMatchLength) {
        reportCount(found.shortForm, shortCount, firstInGroup(counts, shortCount));
    }
    if (longCount <= shortCount) {
        // Nothing further away is longer, so the nearest of the longest is the short one.
        found.longest = found.shortForm;
    } else if (groupMax == nullptr) {
        reportCount(found.longest, longCount,
                    nearestLane(counts, groupLanes / W::lanes, lastBlock, longCount));
    } else {
        // longCount is in some group, so the search stops there at the latest.
        const __m256i want = W::broadcast(static_cast<Count>(longCount));
        std::int32_t group = 1;
        while (W::equalBytes(groupMax[group], want) == 0) {
            ++group;
        }
        reportCount(found.longest, longCount,
                    group * groupLanes + firstInGroup(counts + group * groupLanes, longCount));
    }
    return found;
}

// Updates the counts of distances 1..reach (reach = min(position, maxDistance), at least 1),
// given the bytes at distances 1, 2, 3, ... as one ascending slice, and returns the matches there
// and the greatest count. The block holding reach is computed whole; its lanes beyond reach hold
// no real count (at most maxDistance, or no byte that far back) and are left out. Used near the
// start of the input, where reach is below maxDistance.
template <typename Count>
__attribute__((target("avx2"))) PositionMatch vectorUpdate(const std::uint8_t* sources, Count* counts,
                                                           std::uint8_t current, std::int32_t reach,
                                                           std::uint16_t& greatest)
{
    using W = Width<Count>;
    constexpr std::int32_t shortBlocks = maxShortDistance / W::lanes;
    static_assert(maxShortDistance % W::lanes == 0 && countLanes % W::lanes == 0);
    const std::int32_t lastBlock = (reach - 1) / W::lanes;
    const __m256i want = W::broadcast(current);
    __m256i shortMax = _mm256_setzero_si256();
    for (std::int32_t block = 0; block < std::min(shortBlocks, lastBlock); ++block) {
        shortMax = W::max(shortMax, W::update(sources + block * W::lanes, counts + block * W::lanes, want));
    }
    __m256i longMax = _mm256_setzero_si256();
    for (std::int32_t block = shortBlocks; block < lastBlock; ++block) {
        longMax = W::max(longMax, W::update(sources + block * W::lanes, counts + block * W::lanes, want));
    }
    const __m256i last =
        _mm256_and_si256(W::update(sources + lastBlock * W::lanes, counts + lastBlock * W::lanes, want),
                         W::lanesBelow(reach - lastBlock * W::lanes));
    if (lastBlock < shortBlocks) {
        shortMax = W::max(shortMax, last);
    } else {
        longMax = W::max(longMax, last);
    }
    const std::uint16_t shortCount = W::greatest(shortMax);
    const std::uint16_t longCount = W::greatest(longMax);
    greatest = std::max(shortCount, longCount);
    return nearestMatches(counts, shortCount, longCount, nullptr, lastBlock);
}

// Updates the blocks of one group and returns the greatest of their counts; when lastGroup, the
// lanes of the final block from maxDistance on are left out. Two accumulators, so that the
// maxima do not form one chain.
template <typename Count, bool lastGroup>
__attribute__((target("avx2"), always_inline)) inline __m256i updateGroup(const std::uint8_t* sources, Count* counts,
                                                                          __m256i want)
{
    using W = Width<Count>;
    constexpr std::int32_t blocks = groupLanes / W::lanes;
    static_assert(blocks % 2 == 0);
    __m256i evenMax = W::update(sources, counts, want);
    __m256i oddMax = W::update(sources + W::lanes, counts + W::lanes, want);
#pragma GCC unroll 8
    for (std::int32_t block = 2; block < blocks - 2; block += 2) {
        evenMax = W::max(evenMax, W::update(sources + block * W::lanes, counts + block * W::lanes, want));
        oddMax = W::max(oddMax, W::update(sources + (block + 1) * W::lanes, counts + (block + 1) * W::lanes, want));
    }
    constexpr std::int32_t final = blocks - 1;
    if (blocks > 2) {
        evenMax = W::max(evenMax, W::update(sources + (final - 1) * W::lanes, counts + (final - 1) * W::lanes, want));
    }
    __m256i finalCounts = W::update(sources + final * W::lanes, counts + final * W::lanes, want);
    if constexpr (lastGroup) {
        finalCounts = _mm256_and_si256(finalCounts, W::lanesBelow(maxDistance - (countLanes - W::lanes)));
    }
    return W::max(evenMax, W::max(oddMax, finalCounts));
}

// vectorUpdate for reach = maxDistance, which is every position from maxDistance on.
template <typename Count>
__attribute__((target("avx2"))) PositionMatch fullReachUpdate(const std::uint8_t* sources, Count* counts,
                                                              std::uint8_t current, std::uint16_t& greatest)
{
    using W = Width<Count>;
    const __m256i want = W::broadcast(current);
    __m256i groupMax[groupCount];
    const __m256i shortMax = updateGroup<Count, false>(sources, counts, want);
    __m256i longMax = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (std::int32_t group = 1; group < groupCount - 1; ++group) {
        groupMax[group] = updateGroup<Count, false>(sources + group * groupLanes, counts + group * groupLanes, want);
        longMax = W::max(longMax, groupMax[group]);
    }
    constexpr std::int32_t lastOffset = (groupCount - 1) * groupLanes;
    groupMax[groupCount - 1] = updateGroup<Count, true>(sources + lastOffset, counts + lastOffset, want);
    longMax = W::max(longMax, groupMax[groupCount - 1]);

    const std::uint16_t shortCount = W::greatest(shortMax);
    const std::uint16_t longCount = W::greatest(longMax);
    greatest = std::max(shortCount, longCount);
    return nearestMatches(counts, shortCount, longCount, groupMax, 0);
}

// One entry for both placements of the reach: the full one, which is every position from
// maxDistance on, and the shorter ones near the start of the input.
template <typename Count>
__attribute__((target("avx2"))) PositionMatch update(const std::uint8_t* sources, Count* counts, std::uint8_t current,
                                                     std::int32_t reach, std::uint16_t& greatest)
{
    if (reach == maxDistance) {
        return fullReachUpdate(sources, counts, current, greatest);
    }
    return vectorUpdate(sources, counts, current, reach, greatest);
}

bool avx2Available()
{
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace

const CounterKernel avx2Kernel{"avx2", avx2Available, update<std::uint16_t>, update<std::uint8_t>};

} // namespace crunch

#else

namespace crunch {

namespace {
bool avx2Available()
{
    return false;
}
} // namespace

const CounterKernel avx2Kernel{"avx2", avx2Available, nullptr, nullptr};

} // namespace crunch

#endif
