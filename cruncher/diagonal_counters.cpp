// diagonal_counters - exact longest matches, one position at a time from the end backwards.
//
// For a position p and a distance d, let c_d(p) be the number of equal bytes when comparing the
// input from p and from p - d onwards, capped at maxMatchLength. Walking backwards,
//     c_d(p) = in[p] == in[p - d] ? min(c_d(p + 1) + 1, maxMatchLength) : 0,
// with c_d = 0 past the end of the input. That recurrence is the whole method: it gives exactly
// what a direct comparison gives, the end of the input and the length cap included, because a
// direct comparison from p is the comparison of in[p] followed by the one from p + 1. The longest
// match at p is the greatest c_d(p) over d = 1..maxDistance (the nearest d among equal ones),
// the short one the same over d = 1..maxShortDistance; both count only from minMatchLength on.
//
// Counters are stored by source position s = p - d rather than by distance, so that the bytes
// in[s] they are compared with form one contiguous slice of the input, and c_d(p) for source s
// is computed from c_d(p + 1), stored one place higher at s + 1. Updating in ascending order of s
// reads every old value before it is overwritten, so one array serves both positions. The array
// is a window of the sources near the current position and slides down as the position does.
//
// Cost: maxDistance counter updates per position, whatever the data, so runs, periods and random
// bytes take about the same time as text. The vector kernel keeps a second copy of the counts
// saturated at 255 in single bytes and updates 32 of them per instruction (64 steps per
// position), finding their maximum in the same pass. Counts below 255 are exact as they are;
// only where a byte count has reached 255 does the exact 16-bit count matter, so the kernel
// carries the 16-bit counts of a block only when the block reaches 255, and only at positions
// after one whose greatest count was 254 or more (no count can reach 255 otherwise). Finding
// the nearest source holding the maximum is a second pass, from the nearest distance outwards.
// Memory: a fixed window of about 18 K counters of each width, independent of the input size.
#include "diagonal_counters.h"

#include "stream_format.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define CRUNCH_AVX2_KERNEL 1
#include <immintrin.h>
#endif

namespace crunch {

namespace {

// The vector kernel covers sources p - vectorSpan .. p - 1 in whole blocks of 16; the lowest two
// (distances 2047 and 2048) are computed but never reported.
constexpr std::int32_t blockLanes = 16;
constexpr std::int32_t vectorSpan = 2048;
constexpr std::int32_t vectorBlocks = vectorSpan / blockLanes;
constexpr std::int32_t shortBlocks = maxShortDistance / blockLanes;
constexpr std::int32_t unusedLowLanes = vectorSpan - maxDistance;
// Positions the window can move down before it slides; each slide copies one span of counters.
constexpr std::int32_t slideStep = 16384;
constexpr std::int32_t windowSize = vectorSpan + slideStep + blockLanes;

static_assert(maxShortDistance % blockLanes == 0 && vectorSpan % blockLanes == 0);
static_assert(unusedLowLanes >= 0 && unusedLowLanes < blockLanes);

constexpr std::uint16_t saturatedCount = maxMatchLength;

// Turns a greatest count and its source into the reported match (none below minMatchLength).
void report(std::uint16_t& length, std::uint16_t& distance, std::uint16_t count, std::int32_t source, std::int32_t position)
{
    if (count >= minMatchLength) {
        length = count;
        distance = static_cast<std::uint16_t>(position - source);
    }
}

// The highest (nearest) source in from..to - 1 whose count is value; value must occur there.
std::int32_t nearestOf(const std::uint16_t* counts, std::int32_t from, std::int32_t to, std::uint16_t value)
{
    std::int32_t source = to - 1;
    while (source > from && counts[source] != value) {
        --source;
    }
    return source;
}

#if CRUNCH_AVX2_KERNEL

constexpr std::uint8_t narrowSaturated = 255;
constexpr std::int32_t narrowLanes = 32;
constexpr std::int32_t narrowBlocks = vectorSpan / narrowLanes;
constexpr std::int32_t narrowShortBlocks = maxShortDistance / narrowLanes;
static_assert(maxShortDistance % narrowLanes == 0 && vectorSpan % narrowLanes == 0);

// Where the narrow counts of one position are, all pointing at the lowest source
// (position - vectorSpan): the input, the counts saturated at 255, and the exact counts.
struct NarrowView {
    const std::uint8_t* sources;
    std::uint8_t* narrow;
    std::uint16_t* exact;
};

// The greatest and the nearest among the counts of a range of blocks.
struct Greatest {
    std::uint16_t count = 0;
    std::int32_t lane = 0;  // index from the lowest source
};

// Lanes of block 0 at distances beyond maxDistance, never reported.
__attribute__((target("avx2"))) std::uint32_t usedLanesOf(std::int32_t block)
{
    return block == 0 ? ~((1U << unusedLowLanes) - 1) : ~0U;
}

__attribute__((target("avx2"))) std::uint8_t greatestByte(__m256i values)
{
    const __m128i halves = _mm_max_epu8(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    const __m128i words = _mm_and_si128(_mm_max_epu8(halves, _mm_srli_epi16(halves, 8)), _mm_set1_epi16(0xFF));
    // The minimum of the complements is the complement of the maximum.
    const __m128i least = _mm_minpos_epu16(_mm_xor_si128(words, _mm_set1_epi16(-1)));
    return static_cast<std::uint8_t>(~_mm_cvtsi128_si32(least));
}

__attribute__((target("avx2"), always_inline)) inline std::uint32_t laneMask(__m256i bytes, std::uint8_t value)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)))));
}

// Carries the exact counts of one block whose narrow counts reach 255: each lane's count from the
// next position is exact (the stored exact count where the narrow one was saturated), plus one,
// saturated at maxMatchLength, and zero where the bytes differ.
__attribute__((target("avx2"))) void carryExact(__m256i carried, __m256i equal, std::uint16_t* exact)
{
    for (std::int32_t half = 0; half < 2; ++half) {
        const __m128i carriedHalf = half == 0 ? _mm256_castsi256_si128(carried) : _mm256_extracti128_si256(carried, 1);
        const __m128i equalHalf = half == 0 ? _mm256_castsi256_si128(equal) : _mm256_extracti128_si256(equal, 1);
        const __m256i narrowCount = _mm256_cvtepu8_epi16(carriedHalf);
        const __m256i saturated = _mm256_cmpeq_epi16(narrowCount, _mm256_set1_epi16(narrowSaturated));
        const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(exact + half * blockLanes + 1));
        const __m256i before = _mm256_blendv_epi8(narrowCount, stored, saturated);
        const __m256i after = _mm256_and_si256(_mm256_adds_epu16(before, _mm256_set1_epi16(1)), _mm256_cvtepi8_epi16(equalHalf));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(exact + half * blockLanes), after);
    }
}

// One block of 32 narrow counts: compare the sources with the byte at the position, carry the
// count from the next position (one place higher), store and return it. With checkExact, a block
// that reaches 255 also carries its exact counts.
__attribute__((target("avx2"), always_inline)) inline __m256i updateNarrow(const NarrowView& view, std::int32_t block,
                                                                              __m256i want, bool checkExact)
{
    const std::int32_t at = block * narrowLanes;
    const __m256i equal = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(view.sources + at)), want);
    const __m256i carried = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(view.narrow + at + 1));
    const __m256i counted = _mm256_and_si256(_mm256_adds_epu8(carried, _mm256_set1_epi8(1)), equal);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(view.narrow + at), counted);
    if (checkExact && laneMask(counted, narrowSaturated) != 0) {
        carryExact(carried, equal, view.exact + at);
    }
    return counted;
}

// The greatest count in blocks first..last and its nearest (highest) lane, given the greatest
// narrow count there. Below 255 the narrow counts are exact; at 255 the exact counts of the
// saturated lanes decide, and every other lane is shorter.
__attribute__((target("avx2"))) Greatest greatestIn(const NarrowView& view, std::int32_t first, std::int32_t last,
                                                   std::uint8_t greatestNarrow)
{
    Greatest found;
    if (greatestNarrow < minMatchLength) {
        return found;
    }
    if (greatestNarrow < narrowSaturated) {
        found.count = greatestNarrow;
        for (std::int32_t block = last; block >= first; --block) {
            const __m256i counts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(view.narrow + block * narrowLanes));
            const std::uint32_t mask = laneMask(counts, greatestNarrow) & usedLanesOf(block);
            if (mask != 0) {
                found.lane = block * narrowLanes + 31 - std::countl_zero(mask);
                return found;
            }
        }
        return found;
    }
    for (std::int32_t block = first; block <= last; ++block) {
        const __m256i counts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(view.narrow + block * narrowLanes));
        const std::uint32_t mask = laneMask(counts, narrowSaturated) & usedLanesOf(block);
        for (std::uint32_t rest = mask; rest != 0; rest &= rest - 1) {
            const std::int32_t lane = block * narrowLanes + std::countr_zero(rest);
            // Ascending lanes with ">=": the nearest of equal counts stays.
            if (view.exact[lane] >= found.count) {
                found.count = view.exact[lane];
                found.lane = lane;
            }
        }
    }
    return found;
}

// Updates the narrow counts of sources position - vectorSpan .. position - 1 and returns the
// matches there. previousGreatest is the greatest count of the previous position: below 254 no
// count can reach 255 now, and the exact counts need no care.
__attribute__((target("avx2"))) PositionMatch vectorUpdate(const NarrowView view, std::uint8_t current,
                                                          std::int32_t position, std::uint8_t& previousGreatest)
{
    const __m256i want = _mm256_set1_epi8(static_cast<char>(current));
    const bool checkExact = previousGreatest >= narrowSaturated - 1;
    const __m256i usedLanes = _mm256_cmpgt_epi8(
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                         28, 29, 30, 31),
        _mm256_set1_epi8(unusedLowLanes - 1));
    __m256i longMax = _mm256_and_si256(updateNarrow(view, 0, want, checkExact), usedLanes);
    __m256i shortMax = _mm256_setzero_si256();
    if (checkExact) {
        for (std::int32_t block = 1; block < narrowBlocks - narrowShortBlocks; ++block) {
            longMax = _mm256_max_epu8(longMax, updateNarrow(view, block, want, true));
        }
        for (std::int32_t block = narrowBlocks - narrowShortBlocks; block < narrowBlocks; ++block) {
            shortMax = _mm256_max_epu8(shortMax, updateNarrow(view, block, want, true));
        }
    } else {
        for (std::int32_t block = 1; block < narrowBlocks - narrowShortBlocks; ++block) {
            longMax = _mm256_max_epu8(longMax, updateNarrow(view, block, want, false));
        }
        for (std::int32_t block = narrowBlocks - narrowShortBlocks; block < narrowBlocks; ++block) {
            shortMax = _mm256_max_epu8(shortMax, updateNarrow(view, block, want, false));
        }
    }
    const std::uint8_t shortNarrow = greatestByte(shortMax);
    const std::uint8_t longNarrow = greatestByte(longMax);
    previousGreatest = std::max(shortNarrow, longNarrow);

    PositionMatch found;
    const std::int32_t lowest = position - vectorSpan;
    const Greatest nearby = greatestIn(view, narrowBlocks - narrowShortBlocks, narrowBlocks - 1, shortNarrow);
    report(found.shortLength, found.shortDistance, nearby.count, lowest + nearby.lane, position);
    Greatest further;
    if (longNarrow > shortNarrow || longNarrow == narrowSaturated) {
        further = greatestIn(view, 0, narrowBlocks - narrowShortBlocks - 1, longNarrow);
    }
    if (further.count > nearby.count) {
        report(found.length, found.distance, further.count, lowest + further.lane, position);
    } else {
        // Nothing further away is longer, so the nearest of the longest is the short one.
        found.length = found.shortLength;
        found.distance = found.shortDistance;
    }
    return found;
}

#endif

} // namespace

bool kernelAvailable(MatchKernel kernel)
{
    if (kernel == MatchKernel::Scalar) {
        return true;
    }
#if CRUNCH_AVX2_KERNEL
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

MatchKernel fastestKernel()
{
    return kernelAvailable(MatchKernel::Avx2) ? MatchKernel::Avx2 : MatchKernel::Scalar;
}

DiagonalCounters::DiagonalCounters(std::span<const std::uint8_t> input, MatchKernel matchKernel)
    : bytes(input),
      kernel(matchKernel),
      counters(std::make_unique<std::uint16_t[]>(windowSize)),
      narrow(std::make_unique<std::uint8_t[]>(windowSize)),
      base(std::max<std::int32_t>(0, static_cast<std::int32_t>(input.size()) - windowSize))
{
}

PositionMatch DiagonalCounters::advance(std::int32_t position)
{
    makeRoomBelow(position);
    if (kernel == MatchKernel::Avx2 && position >= vectorSpan) {
        narrowInUse = true;
        return advanceVector(position);
    }
    if (narrowInUse) {
        widenNarrowCounts(position);
        narrowInUse = false;
    }
    return advanceScalar(position);
}

void DiagonalCounters::makeRoomBelow(std::int32_t position)
{
    const std::int32_t lowestNeeded = std::max(0, position - vectorSpan);
    if (lowestNeeded >= base) {
        return;
    }
    // Keep the counters the update reads (sources position - vectorSpan + 1 .. position) and
    // move them to the top of the window.
    const std::int32_t newBase = std::max(0, position + 1 - windowSize);
    const std::int32_t keepFrom = std::max(base, position - vectorSpan + 1);
    const auto kept = static_cast<std::size_t>(position - keepFrom + 1);
    std::memmove(counters.get() + (keepFrom - newBase), counters.get() + (keepFrom - base), kept * sizeof(std::uint16_t));
    std::memmove(narrow.get() + (keepFrom - newBase), narrow.get() + (keepFrom - base), kept);
    base = newBase;
}

// The scalar kernel continues where the vector kernel stopped: it needs every count exact.
void DiagonalCounters::widenNarrowCounts(std::int32_t position)
{
    for (std::int32_t source = std::max(base, position - vectorSpan + 1); source <= position; ++source) {
        const std::uint8_t count = narrow[static_cast<std::size_t>(source - base)];
        if (count != narrowSaturated) {
            counters[static_cast<std::size_t>(source - base)] = count;
        }
    }
}

PositionMatch DiagonalCounters::advanceScalar(std::int32_t position)
{
    const std::uint8_t current = bytes[static_cast<std::size_t>(position)];
    std::uint16_t* counts = counters.get() - base;
    const std::int32_t longFrom = std::max(0, position - maxDistance);
    const std::int32_t shortFrom = std::max(0, position - maxShortDistance);
    // Ascending sources: each reads its old neighbour above before that one is overwritten.
    for (std::int32_t source = longFrom; source < position; ++source) {
        const std::uint16_t carried = counts[source + 1];
        const auto count = static_cast<std::uint16_t>(carried + (carried != saturatedCount ? 1 : 0));
        counts[source] = bytes[static_cast<std::size_t>(source)] == current ? count : 0;
    }
    // Greatest counts first (a plain reduction), then the nearest source holding each.
    PositionMatch found;
    const std::uint16_t* const read = counts;
    const std::uint16_t* const end = read + position;
    const std::uint16_t* const shortMax = std::max_element(read + shortFrom, end);
    const std::uint16_t* const longMax = std::max_element(read + longFrom, read + shortFrom);
    if (shortMax != end) {
        report(found.shortLength, found.shortDistance, *shortMax, nearestOf(read, shortFrom, position, *shortMax), position);
    }
    if (longMax != read + shortFrom && (shortMax == end || *longMax > *shortMax)) {
        report(found.length, found.distance, *longMax, nearestOf(read, longFrom, shortFrom, *longMax), position);
    } else {
        found.length = found.shortLength;
        found.distance = found.shortDistance;
    }
    return found;
}

PositionMatch DiagonalCounters::advanceVector(std::int32_t position)
{
#if CRUNCH_AVX2_KERNEL
    const std::int32_t lowest = position - vectorSpan;
    const NarrowView view{bytes.data() + lowest, narrow.get() + (lowest - base), counters.get() + (lowest - base)};
    return vectorUpdate(view, bytes[static_cast<std::size_t>(position)], position, previousGreatest);
#else
    return advanceScalar(position);
#endif
}

} // namespace crunch
