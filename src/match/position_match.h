// position_match - a match, and the longest matches found at one input position.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>

namespace crunch {

// The bytes from a position equal the length bytes that start distance bytes before it. Length 0
// (and distance 0) is no match; wherever one is reported, length is at least minMatchLength.
struct Match {
    std::uint16_t distance = 0;
    std::uint16_t length = 0;

    friend bool operator==(const Match&, const Match&) = default;
};

// The longest match at one position: the greatest length over distances 1..maxDistance (capped
// at maxMatchLength and at the end of the input), the nearest distance among equally long ones;
// and the same over the short-form distances 1..maxShortDistance alone.
struct PositionMatch {
    Match longest;
    Match shortForm;

    friend bool operator==(const PositionMatch&, const PositionMatch&) = default;
};

// Which answers a match finder gives: the lookahead search needs only the longest match, the
// optimal parse the short-form one as well.
enum class MatchForms { LongAndShort, LongOnly };

} // namespace crunch
