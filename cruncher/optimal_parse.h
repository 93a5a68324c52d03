// optimal_parse - the smallest stream the format allows, by shortest path over all token choices.
#pragma once

#include "crunch_writer.h"

#include <cstdint>
#include <span>

namespace crunch {

class OptimalParse {
public:
    // Writes the tokens of a cheapest parse of input and returns their total cost in bits.
    [[nodiscard]] std::int64_t crunch(std::span<const std::uint8_t> input, CrunchWriter& writer);
};

} // namespace crunch
