// equal_length - how many bytes two places of the input have in common, compared a word at a time.
// SPDX-License-Identifier: Zlib
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace crunch {

// The count of equal bytes from earlier and here on, up to limit, given that the first from
// bytes are known to be equal (from <= limit). Adds the 8-byte words compared to words.
[[nodiscard]] inline std::int32_t equalLength(const std::uint8_t* earlier, const std::uint8_t* here, std::int32_t from,
                                              std::int32_t limit, std::int32_t& words)
{
    std::int32_t equal = from;
    for (; equal + 8 <= limit; equal += 8) {
        ++words;
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, earlier + equal, sizeof a);
        std::memcpy(&b, here + equal, sizeof b);
        if (a != b) {
            // The first differing byte is the lowest in memory order.
            const std::uint64_t difference = a ^ b;
            if constexpr (std::endian::native == std::endian::little) {
                return equal + std::countr_zero(difference) / 8;
            } else {
                return equal + std::countl_zero(difference) / 8;
            }
        }
    }
    while (equal < limit && earlier[equal] == here[equal]) {
        ++equal;
    }
    return equal;
}

} // namespace crunch
