// position_match - the longest matches found at one input position.
#pragma once

#include <cstdint>

namespace crunch {

// The longest match at one position: the greatest length over distances 1..maxDistance (capped
// at maxMatchLength and at the end of the input), the nearest distance among equally long ones;
// and the same over the short-form distances 1..maxShortDistance alone. Lengths below
// minMatchLength are reported as 0 (and distance 0).
struct PositionMatch {
    std::uint16_t length = 0;
    std::uint16_t distance = 0;
    std::uint16_t shortLength = 0;
    std::uint16_t shortDistance = 0;
};

// Which answers a match finder gives: the lookahead search needs only the longest match, the
// optimal parse the short-form one as well.
enum class MatchForms { LongAndShort, LongOnly };

// The part of a PositionMatch that the lookahead search needs, kept for every position.
struct StoredMatch {
    std::uint16_t length = 0;
    std::uint16_t distance = 0;
};

} // namespace crunch
