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
// bytes take about the same time as text. The vector kernel updates 16 counts of 16 bits per
// instruction (128 steps per position), or, while every count is below 255, 32 counts of one
// byte (64 steps): a count grows by at most one per position, so the greatest count of the
// previous position says when the bytes are safe, and the counts switch width where needed.
// The maximum is found in the same pass; the nearest source holding it in a second one, from
// the nearest distance outwards, stopping at the first block that holds it.
// Memory: a fixed window of about 18 K counts of each width, independent of the input size.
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
// Narrow counts are used while the greatest count of the previous position is below
// narrowLimit (so every count now fits in a byte), and resumed once it falls below narrowReturn.
constexpr std::uint16_t narrowLimit = 255;
constexpr std::uint16_t narrowReturn = 192;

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

// One block of 16 counters: compare the sources with the byte at the position, carry the count
// from the next position (one place higher), store it and return it.
__attribute__((target("avx2"), always_inline)) inline __m256i updateBlock(const std::uint8_t* sources,
                                                                             std::uint16_t* counts, __m256i want)
{
    const __m256i wide = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sources)));
    const __m256i equal = _mm256_cmpeq_epi16(wide, want);
    const __m256i carried = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + 1));
    const __m256i counted = _mm256_and_si256(_mm256_adds_epu16(carried, _mm256_set1_epi16(1)), equal);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts), counted);
    return counted;
}

__attribute__((target("avx2"))) std::uint16_t greatestLane(__m256i values)
{
    const __m128i halves = _mm_max_epu16(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    // The minimum of the complements is the complement of the maximum.
    const __m128i least = _mm_minpos_epu16(_mm_xor_si128(halves, _mm_set1_epi16(-1)));
    return static_cast<std::uint16_t>(~_mm_cvtsi128_si32(least));
}

// Index of the highest counter equal to value in blocks first..last, or -1. The highest index is
// the nearest source, so the scan runs downwards and stops at the first block that holds one.
__attribute__((target("avx2"))) std::int32_t nearestEqual(const std::uint16_t* counts, std::int32_t first,
                                                           std::int32_t last, std::uint16_t value)
{
    const __m256i want = _mm256_set1_epi16(static_cast<std::int16_t>(value));
    for (std::int32_t block = last; block >= first; --block) {
        const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + block * blockLanes));
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(lanes, want)));
        if (block == 0) {
            mask &= ~((1U << (2 * unusedLowLanes)) - 1);
        }
        if (mask != 0) {
            return block * blockLanes + (31 - std::countl_zero(mask)) / 2;
        }
    }
    return -1;
}

// Updates the 16-bit counts of sources position - vectorSpan .. position - 1, given as sources
// and counts both pointing at the lowest of them, and returns the matches there.
__attribute__((target("avx2"))) PositionMatch wideUpdate(const std::uint8_t* sources, std::uint16_t* counts,
                                                        std::uint8_t current, std::int32_t position,
                                                        std::uint16_t& previousGreatest)
{
    const __m256i want = _mm256_set1_epi16(current);
    const __m256i usedLanes = _mm256_cmpgt_epi16(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                                 _mm256_set1_epi16(unusedLowLanes - 1));
    __m256i longMax = _mm256_and_si256(updateBlock(sources, counts, want), usedLanes);
    for (std::int32_t block = 1; block < vectorBlocks - shortBlocks; ++block) {
        longMax = _mm256_max_epu16(longMax, updateBlock(sources + block * blockLanes, counts + block * blockLanes, want));
    }
    __m256i shortMax = _mm256_setzero_si256();
    for (std::int32_t block = vectorBlocks - shortBlocks; block < vectorBlocks; ++block) {
        shortMax = _mm256_max_epu16(shortMax, updateBlock(sources + block * blockLanes, counts + block * blockLanes, want));
    }

    PositionMatch found;
    const std::int32_t lowest = position - vectorSpan;
    const std::uint16_t shortCount = greatestLane(shortMax);
    const std::uint16_t longCount = greatestLane(longMax);
    previousGreatest = std::max(shortCount, longCount);
    if (shortCount >= minMatchLength) {
        const std::int32_t lane = nearestEqual(counts, vectorBlocks - shortBlocks, vectorBlocks - 1, shortCount);
        report(found.shortLength, found.shortDistance, shortCount, lowest + lane, position);
    }
    if (longCount > shortCount) {
        const std::int32_t lane = nearestEqual(counts, 0, vectorBlocks - shortBlocks - 1, longCount);
        report(found.length, found.distance, longCount, lowest + lane, position);
    } else {
        // Nothing further away is longer, so the nearest of the longest is the short one.
        found.length = found.shortLength;
        found.distance = found.shortDistance;
    }
    return found;
}

// The narrow counts: one byte each, 32 per instruction. They are used only while every count is
// below 255, so they are exact.
constexpr std::int32_t narrowLanes = 32;
constexpr std::int32_t narrowBlocks = vectorSpan / narrowLanes;
constexpr std::int32_t narrowShortBlocks = maxShortDistance / narrowLanes;
static_assert(maxShortDistance % narrowLanes == 0 && vectorSpan % narrowLanes == 0);

__attribute__((target("avx2"), always_inline)) inline __m256i updateNarrow(const std::uint8_t* sources, std::uint8_t* counts,
                                                                              __m256i want)
{
    const __m256i equal = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources)), want);
    const __m256i carried = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + 1));
    const __m256i counted = _mm256_and_si256(_mm256_add_epi8(carried, _mm256_set1_epi8(1)), equal);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(counts), counted);
    return counted;
}

__attribute__((target("avx2"))) std::uint8_t greatestByte(__m256i values)
{
    const __m128i halves = _mm_max_epu8(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    const __m128i words = _mm_and_si128(_mm_max_epu8(halves, _mm_srli_epi16(halves, 8)), _mm_set1_epi16(0xFF));
    const __m128i least = _mm_minpos_epu16(_mm_xor_si128(words, _mm_set1_epi16(-1)));
    return static_cast<std::uint8_t>(~_mm_cvtsi128_si32(least));
}

// Index of the highest narrow count equal to value in blocks first..last, or -1.
__attribute__((target("avx2"))) std::int32_t nearestNarrow(const std::uint8_t* counts, std::int32_t first,
                                                            std::int32_t last, std::uint8_t value)
{
    const __m256i want = _mm256_set1_epi8(static_cast<char>(value));
    for (std::int32_t block = last; block >= first; --block) {
        const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + block * narrowLanes));
        auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lanes, want)));
        if (block == 0) {
            mask &= ~((1U << unusedLowLanes) - 1);
        }
        if (mask != 0) {
            return block * narrowLanes + 31 - std::countl_zero(mask);
        }
    }
    return -1;
}

// The same as wideUpdate on the narrow counts. Requires previousGreatest < narrowLimit, so that
// no count can pass 254 here: each grows by at most one per position.
__attribute__((target("avx2"))) PositionMatch narrowUpdate(const std::uint8_t* sources, std::uint8_t* counts,
                                                          std::uint8_t current, std::int32_t position,
                                                          std::uint16_t& previousGreatest)
{
    const __m256i want = _mm256_set1_epi8(static_cast<char>(current));
    const __m256i usedLanes = _mm256_cmpgt_epi8(
        _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                         28, 29, 30, 31),
        _mm256_set1_epi8(unusedLowLanes - 1));
    __m256i longMax = _mm256_and_si256(updateNarrow(sources, counts, want), usedLanes);
    for (std::int32_t block = 1; block < narrowBlocks - narrowShortBlocks; ++block) {
        longMax = _mm256_max_epu8(longMax, updateNarrow(sources + block * narrowLanes, counts + block * narrowLanes, want));
    }
    __m256i shortMax = _mm256_setzero_si256();
    for (std::int32_t block = narrowBlocks - narrowShortBlocks; block < narrowBlocks; ++block) {
        shortMax = _mm256_max_epu8(shortMax, updateNarrow(sources + block * narrowLanes, counts + block * narrowLanes, want));
    }

    PositionMatch found;
    const std::int32_t lowest = position - vectorSpan;
    const std::uint8_t shortCount = greatestByte(shortMax);
    const std::uint8_t longCount = greatestByte(longMax);
    previousGreatest = std::max(shortCount, longCount);
    if (shortCount >= minMatchLength) {
        const std::int32_t lane = nearestNarrow(counts, narrowBlocks - narrowShortBlocks, narrowBlocks - 1, shortCount);
        report(found.shortLength, found.shortDistance, shortCount, lowest + lane, position);
    }
    if (longCount > shortCount) {
        const std::int32_t lane = nearestNarrow(counts, 0, narrowBlocks - narrowShortBlocks - 1, longCount);
        report(found.length, found.distance, longCount, lowest + lane, position);
    } else {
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
    const bool vector = kernel == MatchKernel::Avx2 && position >= vectorSpan;
    // Narrow counts while every count fits in a byte; back to them only well below that, so
    // that inputs with matches near 255 bytes do not switch at every position.
    const bool wantNarrow = vector && (narrowCurrent ? previousGreatest < narrowLimit : previousGreatest < narrowReturn);
    if (wantNarrow != narrowCurrent) {
        convertCounts(position, wantNarrow);
        narrowCurrent = wantNarrow;
    }
    if (vector) {
        return advanceVector(position);
    }
    return advanceScalar(position);
}

void DiagonalCounters::makeRoomBelow(std::int32_t position)
{
    const std::int32_t lowestNeeded = std::max(0, position - vectorSpan);
    if (lowestNeeded >= base) {
        return;
    }
    // Keep the counts the update reads (sources position - vectorSpan + 1 .. position) and move
    // them to the top of the window.
    const std::int32_t newBase = std::max(0, position + 1 - windowSize);
    const std::int32_t keepFrom = std::max(base, position - vectorSpan + 1);
    const auto kept = static_cast<std::size_t>(position - keepFrom + 1);
    std::memmove(counters.get() + (keepFrom - newBase), counters.get() + (keepFrom - base), kept * sizeof(std::uint16_t));
    std::memmove(narrow.get() + (keepFrom - newBase), narrow.get() + (keepFrom - base), kept);
    base = newBase;
}

// Copies the counts the next update reads into the other width. They are all below 255 when
// they become narrow, so nothing is lost either way.
void DiagonalCounters::convertCounts(std::int32_t position, bool toNarrow)
{
    const std::int32_t from = std::max(base, position - vectorSpan + 1) - base;
    const std::int32_t to = position - base;
    for (std::int32_t index = from; index <= to; ++index) {
        if (toNarrow) {
            narrow[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(counters[static_cast<std::size_t>(index)]);
        } else {
            counters[static_cast<std::size_t>(index)] = narrow[static_cast<std::size_t>(index)];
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
    const std::uint8_t current = bytes[static_cast<std::size_t>(position)];
    if (narrowCurrent) {
        return narrowUpdate(bytes.data() + lowest, narrow.get() + (lowest - base), current, position, previousGreatest);
    }
    return wideUpdate(bytes.data() + lowest, counters.get() + (lowest - base), current, position, previousGreatest);
#else
    return advanceScalar(position);
#endif
}

} // namespace crunch
