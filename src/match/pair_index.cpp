// pair_index - the earlier positions where the same two bytes start, nearest first.
// SPDX-License-Identifier: Zlib
//
// Every match of two bytes or more starts with equal pairs, so the distances worth counting at a
// position are those of the earlier positions with the same pair. The input is indexed in blocks
// of blockPositions, from the end backwards, by one counting sort on the 65536 pair values of the
// block and of the maxDistance positions before it: the entries of one pair value form a group in
// ascending position order, so the positions before p with p's pair are the entries just below
// p's own, nearest first, and those within reach end where the positions fall out of reach. A
// sentinel below every group ends a walk that would leave it.
//
// Cost: a few steps per position, plus clearing and summing the 65536 counts once per block.
// Memory: 16 bytes per block position (512 KiB) and 256 KiB of counts, whatever the input size.
#include "pair_index.h"

#include "stream_format.h"

#include <algorithm>
#include <limits>

namespace crunch {

namespace {
constexpr std::int32_t blockPositions = 32768;
constexpr std::int32_t pairValues = 65536;
// Below every position minus maxDistance, so that it ends every walk.
constexpr std::int32_t sentinel = std::numeric_limits<std::int32_t>::min();
} // namespace

PairIndex::PairIndex(std::span<const std::uint8_t> input)
    : bytes(input), pairCount(std::max<std::int32_t>(0, static_cast<std::int32_t>(input.size()) - 1))
{
    const std::int32_t block = std::min(blockPositions, pairCount);
    const std::int32_t covered = std::min(block + maxDistance, pairCount);
    // One sentinel per group at most, no more groups than entries, and one written past the end.
    sorted = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(2 * covered + 1));
    entryOf = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(block));
    nearestOf = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(block));
    groupEnd = std::make_unique_for_overwrite<std::int32_t[]>(pairValues);
}

// Locals throughout: the arrays are written through pointers the compiler cannot tell apart from
// the members, which it would otherwise reload at every step.
void PairIndex::indexBlock(std::int32_t top)
{
    const std::int32_t end = top + 1;
    const std::int32_t start = std::max(0, end - blockPositions);
    const std::int32_t from = std::max(0, start - maxDistance);
    blockStart = start;
    blockEnd = end;
    const std::uint8_t* input = bytes.data();
    std::int32_t* groups = groupEnd.get();
    std::int32_t* entries = sorted.get();
    std::int32_t* entryIndex = entryOf.get();

    const auto pairAt = [input](std::int32_t position) {
        return static_cast<std::uint32_t>(input[position]) << 8 | input[position + 1];
    };
    std::fill_n(groups, pairValues, 0);
    for (std::int32_t position = from; position < end; ++position) {
        ++groups[pairAt(position)];
    }
    // Without a branch on whether a value occurs: an absent one writes its sentinel where the
    // next present one writes its own, and takes no room.
    std::int32_t next = 0;
    for (std::int32_t value = 0; value < pairValues; ++value) {
        const std::int32_t count = groups[value];
        entries[next] = sentinel;
        next += count + (count != 0 ? 1 : 0);
        groups[value] = next;
    }
    // Backwards, so that each group fills from its end and comes out ascending.
    for (std::int32_t position = end - 1; position >= start; --position) {
        const std::int32_t entry = --groups[pairAt(position)];
        entries[entry] = position;
        entryIndex[position - start] = entry;
    }
    for (std::int32_t position = start - 1; position >= from; --position) {
        entries[--groups[pairAt(position)]] = position;
    }
    std::int32_t* nearest = nearestOf.get();
    for (std::int32_t index = 0; index < end - start; ++index) {
        nearest[index] = entries[entryIndex[index] - 1];
    }
}

const std::int32_t* PairIndex::nearestBefore(std::int32_t position)
{
    if (position < blockStart || position >= blockEnd) {
        indexBlock(position);
    }
    return &sorted[entryOf[position - blockStart] - 1];
}

std::int32_t PairIndex::nearestPosition(std::int32_t position)
{
    if (position < blockStart || position >= blockEnd) {
        indexBlock(position);
    }
    return nearestOf[position - blockStart];
}

bool PairIndex::moreThan(const std::int32_t* nearest, std::int32_t position, std::int32_t count) const
{
    return nearest - sorted.get() >= count && nearest[-count] >= position - maxDistance;
}

} // namespace crunch
