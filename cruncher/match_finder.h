// match_finder - the longest match at every position of an input, for both offset forms.
#pragma once

#include "diagonal_counters.h"
#include "position_match.h"

#include <cstdint>
#include <span>

namespace crunch {

class MatchFinder {
public:
    // kernel: how scanBackward updates its counters; every kernel gives the same answers.
    explicit MatchFinder(MatchKernel matchKernel = fastestKernel()) : kernel(matchKernel) {}

    // Calls visit(position, const PositionMatch&) for every position of input, from the last
    // down to 0. Walking backwards lets the lengths be carried from one position to the next.
    template <typename Visit>
    void scanBackward(std::span<const std::uint8_t> input, Visit&& visit);

    // The plain method, by direct comparison at every distance: the reference for the tests.
    [[nodiscard]] static PositionMatch directMatch(std::span<const std::uint8_t> input, std::int32_t position);

private:
    MatchKernel kernel;
};

template <typename Visit>
void MatchFinder::scanBackward(std::span<const std::uint8_t> input, Visit&& visit)
{
    DiagonalCounters counters(input, kernel);
    for (auto position = static_cast<std::int32_t>(input.size()) - 1; position >= 0; --position) {
        visit(position, counters.advance(position));
    }
}

} // namespace crunch
