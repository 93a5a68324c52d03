// exhaustive_parse - the cheapest token stream for an input, by a plain forward dynamic program.
// SPDX-License-Identifier: Zlib
//
// A token's cost depends only on its form and its length: 9 bits for a literal, 9 (distance up
// to 128) or 13 bits (129..2046) plus 2k + 1 gamma bits for a match of length l with
// 2^k <= l - 1 < 2^(k+1). So from a position the tokens on offer are the literal and, per form,
// every length up to the longest match at any distance of that form. Those longest matches come
// from one backward pass per distance over the common extension e(p) = e(p + 1) + 1 when
// input[p] equals input[p - d]. The forward pass then relaxes every one of those lengths.
#include "exhaustive_parse.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace crunch::testing {

namespace {

constexpr std::int64_t greatestDistance = 2046;
constexpr std::int64_t greatestShortDistance = 128;
constexpr std::int64_t greatestLength = 65535;

std::int64_t gammaBits(std::int64_t length)
{
    const auto k = std::bit_width(static_cast<std::uint64_t>(length - 1)) - 1;
    return 2 * static_cast<std::int64_t>(k) + 1;
}

// For every position, the longest match over the distances lowest..highest.
std::vector<std::int64_t> longestReach(std::span<const std::uint8_t> input, std::int64_t lowest,
                                       std::int64_t highest)
{
    const auto n = static_cast<std::int64_t>(input.size());
    std::vector<std::int64_t> reach(input.size() + 1, 0);
    for (std::int64_t d = lowest; d <= highest && d < n; ++d) {
        std::int64_t extension = 0;
        for (std::int64_t p = n - 1; p >= d; --p) {
            extension = input[static_cast<std::size_t>(p)] == input[static_cast<std::size_t>(p - d)] ? extension + 1 : 0;
            auto& r = reach[static_cast<std::size_t>(p)];
            r = std::max(r, std::min(extension, greatestLength));
        }
    }
    return reach;
}

} // namespace

std::int64_t exhaustiveCostBits(std::span<const std::uint8_t> input)
{
    const auto n = static_cast<std::int64_t>(input.size());
    const std::vector<std::int64_t> shortReach = longestReach(input, 1, greatestShortDistance);
    const std::vector<std::int64_t> longReach = longestReach(input, greatestShortDistance + 1, greatestDistance);
    std::vector<std::int64_t> best(input.size() + 1, std::numeric_limits<std::int64_t>::max());
    best[0] = 0;
    auto relax = [&best](std::int64_t to, std::int64_t cost) {
        best[static_cast<std::size_t>(to)] = std::min(best[static_cast<std::size_t>(to)], cost);
    };
    for (std::int64_t p = 0; p < n; ++p) {
        const std::int64_t here = best[static_cast<std::size_t>(p)];
        relax(p + 1, here + 9);
        for (std::int64_t l = 2; l <= shortReach[static_cast<std::size_t>(p)]; ++l) {
            relax(p + l, here + 9 + gammaBits(l));
        }
        for (std::int64_t l = 2; l <= longReach[static_cast<std::size_t>(p)]; ++l) {
            relax(p + l, here + 13 + gammaBits(l));
        }
    }
    return best[static_cast<std::size_t>(n)];
}

} // namespace crunch::testing
