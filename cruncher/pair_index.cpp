// pair_index - the earlier positions where the same two bytes start, nearest first.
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
// Memory: about 10 bytes per block position and 256 KB of counts, whatever the input size.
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
    // One sentinel per group at most, and there are no more groups than entries.
    sorted = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(2 * covered));
    entryOf = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(block));
    groupEnd = std::make_unique_for_overwrite<std::int32_t[]>(pairValues);
}

std::uint32_t PairIndex::pairAt(std::int32_t position) const
{
    const std::uint8_t* at = bytes.data() + position;
    return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
}

void PairIndex::indexBlock(std::int32_t top)
{
    blockEnd = top + 1;
    blockStart = std::max(0, blockEnd - blockPositions);
    const std::int32_t from = std::max(0, blockStart - maxDistance);

    std::fill_n(groupEnd.get(), pairValues, 0);
    for (std::int32_t position = from; position < blockEnd; ++position) {
        ++groupEnd[pairAt(position)];
    }
    std::int32_t next = 0;
    for (std::int32_t value = 0; value < pairValues; ++value) {
        const std::int32_t count = groupEnd[value];
        if (count != 0) {
            sorted[next] = sentinel;
            next += 1 + count;
            groupEnd[value] = next;
        }
    }
    // Backwards, so that each group fills from its end and comes out ascending.
    for (std::int32_t position = blockEnd - 1; position >= from; --position) {
        const std::int32_t entry = --groupEnd[pairAt(position)];
        sorted[entry] = position;
        if (position >= blockStart) {
            entryOf[position - blockStart] = entry;
        }
    }
}

const std::int32_t* PairIndex::nearestBefore(std::int32_t position)
{
    if (position < blockStart || position >= blockEnd) {
        indexBlock(position);
    }
    return &sorted[entryOf[position - blockStart] - 1];
}

bool PairIndex::moreThan(const std::int32_t* nearest, std::int32_t position, std::int32_t count) const
{
    return nearest - sorted.get() >= count && nearest[-count] >= position - maxDistance;
}

} // namespace crunch
