// lookahead_parse - the default parse: the depth-limited lookahead search from position to position.
// SPDX-License-Identifier: Zlib
//
// The search (parse_search) chooses up to eight tokens from a position; all of them are written
// and the next search starts where they end. Every search looks the longest match at a position
// up in a table that the match finder fills in one backward pass beforehand, instead of scanning
// for it at every node that reaches the position: the tokens are the same, found hundreds of
// times faster. The table costs four bytes per input byte.
#include "lookahead_parse.h"

#include "progress_report.h"

#include <array>
#include <memory>

namespace crunch {

std::int64_t LookaheadParse::parse(std::span<const std::uint8_t> input, MatchFinder& finder, CrunchWriter& writer,
                                   const ProgressSink& progress)
{
    const auto size = static_cast<std::int32_t>(input.size());
    search.setInput(input.data(), size);
    const auto table = std::make_unique_for_overwrite<Match[]>(input.size());
    // The two passes take about the same time on most inputs: a step per position each.
    ProgressReport report(progress, 2 * input.size());
    finder.scanBackward(input, [&table, &report, size](std::int32_t at, const PositionMatch& match) {
        table[static_cast<std::size_t>(at)] = match.longest;
        report.at(static_cast<std::uint64_t>(size - at));
    });
    search.setMatchTable(table.get());
    std::int32_t position = 0;
    std::int64_t bits = 0;
    while (position < size) {
        const SearchNode* result = search.searchFrom(position);
        emitPath(result, writer);
        position = result->position;
        bits += result->cost;
        report.at(static_cast<std::uint64_t>(size) + static_cast<std::uint64_t>(position));
    }
    search.setMatchTable(nullptr);
    report.finish();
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
