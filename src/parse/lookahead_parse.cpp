// lookahead_parse - the default parse: the depth-limited lookahead search from position to position.
// SPDX-License-Identifier: Zlib
//
// The search (parse_search) chooses up to eight tokens from a position; all of them are written
// and the next search starts where they end. Every search looks the longest match at a position
// up in a table that the match finder fills in one backward pass beforehand, instead of scanning
// for it at every node that reaches the position: the tokens are the same, found hundreds of
// times faster. The table costs four bytes per input byte.
#include "lookahead_parse.h"

#include <array>
#include <memory>

namespace crunch {

std::int64_t LookaheadParse::parse(std::span<const std::uint8_t> input, MatchFinder& finder, CrunchWriter& writer)
{
    const auto size = static_cast<std::int32_t>(input.size());
    search.setInput(input.data(), size);
    const auto table = std::make_unique_for_overwrite<Match[]>(input.size());
    finder.scanBackward(input, [&table](std::int32_t at, const PositionMatch& match) {
        table[static_cast<std::size_t>(at)] = match.longest;
    });
    search.setMatchTable(table.get());
    std::int32_t position = 0;
    std::int64_t bits = 0;
    while (position < size) {
        const SearchNode* result = search.searchFrom(position);
        emitPath(result, writer);
        position = result->position;
        bits += result->cost;
    }
    search.setMatchTable(nullptr);
    return bits;
}

void LookaheadParse::emitPath(const SearchNode* result, CrunchWriter& writer)
{
    // The parent chain runs result-to-root; the tokens are written root-to-result.
    std::array<const SearchNode*, searchDepth> path{};
    std::int32_t count = 0;
    for (const SearchNode* node = result->parent; node->kind != NodeKind::Root; node = node->parent) {
        path[static_cast<std::size_t>(count++)] = node;
    }
    while (count > 0) {
        const SearchNode* node = path[static_cast<std::size_t>(--count)];
        if (node->kind == NodeKind::Literal) {
            writer.emitLiteral(node->literal);
        } else {
            writer.emitMatch(node->distance, node->length);
        }
    }
}

} // namespace crunch
