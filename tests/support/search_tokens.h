// search_tokens - the tokens the lookahead search chooses for a whole input, read off its trees.
// SPDX-License-Identifier: Zlib
#pragma once

#include "parse_search.h"
#include "stream_builder.h"

#include <cstdint>
#include <vector>

namespace crunch::testing {

struct SearchedTokens {
    std::vector<Token> tokens;  // each with the bits the search counted for it
    std::int64_t costBits = 0;  // their total
};

// Runs search (bound to an input of size bytes) from position to position as the lookahead
// parse does, and collects the chosen tokens from each result's parent chain.
inline SearchedTokens searchTokens(ParseSearch& search, std::int32_t size)
{
    SearchedTokens searched;
    for (std::int32_t position = 0; position < size;) {
        const SearchNode* result = search.searchFrom(position);
        std::vector<Token> path;
        for (const SearchNode* node = result->parent; node->kind != NodeKind::Root; node = node->parent) {
            const bool isMatch = node->kind == NodeKind::Match;
            path.push_back({isMatch, isMatch ? std::uint8_t{0} : node->literal, isMatch ? node->distance : 0,
                            isMatch ? node->length : 0, node->cost - node->parent->cost});
        }
        searched.tokens.insert(searched.tokens.end(), path.rbegin(), path.rend());
        position = result->position;
        searched.costBits += result->cost;
    }
    return searched;
}

} // namespace crunch::testing
