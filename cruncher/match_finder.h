// match_finder - the longest match at every position of an input, for both offset forms.
#pragma once

#include <cstdint>
#include <span>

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

class MatchFinder {
public:
    // Calls visit(position, const PositionMatch&) for every position of input, from the last
    // down to 0. Walking backwards lets the lengths be carried from one position to the next.
    template <typename Visit>
    void scanBackward(std::span<const std::uint8_t> input, Visit&& visit);

    // The plain method, by direct comparison at every distance: the reference for the tests.
    [[nodiscard]] static PositionMatch directMatch(std::span<const std::uint8_t> input, std::int32_t position);
};

template <typename Visit>
void MatchFinder::scanBackward(std::span<const std::uint8_t> input, Visit&& visit)
{
    for (auto position = static_cast<std::int32_t>(input.size()) - 1; position >= 0; --position) {
        visit(position, directMatch(input, position));
    }
}

} // namespace crunch
