// pair_index - the earlier positions where the same two bytes start, nearest first.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace crunch {

class PairIndex {
public:
    // Binds input (owned by the caller, which keeps it alive).
    explicit PairIndex(std::span<const std::uint8_t> input);

    // Positions that have a pair: 0..size - 2.
    [[nodiscard]] std::int32_t pairPositions() const { return pairCount; }

    // The entry of the nearest position before position (0 <= position < pairPositions()) whose
    // two bytes equal the two at position; the entries before it, down to one farther back than
    // maxDistance (or a sentinel that is), continue the list in order of distance. Positions must
    // be asked for from the last down to 0, each block being indexed when first reached; the
    // pointer is valid until the next call.
    [[nodiscard]] const std::int32_t* nearestBefore(std::int32_t position);

    // The nearest position before position that shares its pair, or a value below every position
    // minus maxDistance when there is none in this block's reach; read from a plain array in
    // position order, so that positions without candidates cost no lookup in the groups. The
    // same block rules as for nearestBefore.
    [[nodiscard]] std::int32_t nearestPosition(std::int32_t position);

    // Whether more than count (>= 0) positions within maxDistance before position share its pair,
    // given nearest = nearestBefore(position). An estimate: where the walk would cross a sentinel
    // it may answer yes for no; it only steers how matches are counted, never what they are.
    [[nodiscard]] bool moreThan(const std::int32_t* nearest, std::int32_t position, std::int32_t count) const;

private:
    void indexBlock(std::int32_t top);

    std::span<const std::uint8_t> bytes;
    std::int32_t pairCount;
    // The positions blockStart..blockEnd - 1 are indexed; their entries are in sorted, grouped by
    // pair and ascending within a group, together with the positions up to maxDistance before
    // blockStart. Every group is preceded by a sentinel far before any position.
    std::int32_t blockStart = 0;
    std::int32_t blockEnd = 0;
    std::unique_ptr<std::int32_t[]> sorted;
    // entryOf[position - blockStart] is the index in sorted of the entry of position, and
    // nearestOf[position - blockStart] the value of the entry below it.
    std::unique_ptr<std::int32_t[]> entryOf;
    std::unique_ptr<std::int32_t[]> nearestOf;
    // Per pair value, a count and then the running end of its group while sorting.
    std::unique_ptr<std::int32_t[]> groupEnd;
};

} // namespace crunch
