// match_finder - the longest match at every position of an input, for both offset forms.
#include "match_finder.h"

#include "stream_format.h"

#include <algorithm>

namespace crunch {

PositionMatch MatchFinder::directMatch(std::span<const std::uint8_t> input, std::int32_t position)
{
    PositionMatch found;
    const auto size = static_cast<std::int32_t>(input.size());
    // Keeps the comparison inside the input: with 10 bytes and position 7, at most 3 can match.
    const std::int32_t limit = std::min(size - position, maxMatchLength);
    for (std::int32_t distance = 1; distance <= maxDistance && distance <= position; ++distance) {
        const std::uint8_t* from = input.data() + position - distance;
        const std::uint8_t* here = input.data() + position;
        std::int32_t equal = 0;
        // The source may run on past position into the bytes being matched, so at distance 1 a run
        // of equal bytes counts in full, up to limit.
        while (equal < limit && from[equal] == here[equal]) {
            ++equal;
        }
        if (equal < minMatchLength) {
            continue;
        }
        // Distances rise from 1, so the strict comparison keeps the nearest of equally long
        // matches, the same tie rule DiagonalCounters follows.
        if (equal > found.length) {
            found.length = static_cast<std::uint16_t>(equal);
            found.distance = static_cast<std::uint16_t>(distance);
        }
        if (distance <= maxShortDistance && equal > found.shortLength) {
            found.shortLength = static_cast<std::uint16_t>(equal);
            found.shortDistance = static_cast<std::uint16_t>(distance);
        }
    }
    return found;
}

} // namespace crunch
