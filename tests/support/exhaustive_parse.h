// exhaustive_parse - the cheapest token stream for an input, by a plain forward dynamic program.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <span>

namespace crunch::testing {

// The fewest token bits (end marker excluded) that code input, found without any of the
// cruncher's shortcuts: every position, every distance 1..2046, every length 2..65535 that
// distance reaches. Written independently of the cruncher, from the token costs alone, so the
// tests can hold the optimal mode to it. Time O(n * 2046 + n * longest match), memory O(n).
[[nodiscard]] std::int64_t exhaustiveCostBits(std::span<const std::uint8_t> input);

} // namespace crunch::testing
