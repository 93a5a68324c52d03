// crunch_writer_test - the bytes the writer lays out, and that every search cost is what it writes.
// SPDX-License-Identifier: Zlib
#include "crunch_writer.h"
#include "generated_inputs.h"
#include "lookahead_parse.h"
#include "parse_search.h"
#include "search_tokens.h"
#include "stream_builder.h"
#include "worked_streams.h"
#include "written_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::Token;
using testing::writtenStream;

// Tests the writer from two sides. Short token sequences are compared with streams worked out by
// hand, which fixes how flag bytes and data bytes interleave. Generated inputs are then searched,
// the tokens found are written and read back, and the stream's length is held against the cost the
// search counted. Finally LookaheadParse drives the writer itself on the same input and must give
// the same bytes and the same cost.
struct WriterCase {
    const char* name;
    std::function<void(CrunchWriter&)> write;
    std::vector<std::uint8_t> stream;  // worked out by hand
};

// The cast keeps characters above 0x7F as byte values 128 to 255 where char is signed.
void literals(CrunchWriter& w, const std::string& text)
{
    for (const char c : text) {
        w.emitLiteral(static_cast<std::uint8_t>(c));
    }
}

TEST(CrunchWriter, LaysOutFlagBytesAndTokens)
{
    // Flag bits fill a byte from the top, and each stream ends with the end marker: flag 1, offset
    // byte 0x00, sixteen 1 bits and a 0. In the last row 0x8B is 1 (match), 0001 (rest of the
    // distance), 0 (length 2) and then the marker's first two 1 bits; 0x80 is the offset byte,
    // 0x00 the marker's.
    const WriterCase cases[] = {
        {"no tokens: the end marker alone", [](CrunchWriter&) {}, testing::workedStream("empty").stream},
        {"first data byte follows the flag byte at offset 0", [](CrunchWriter& w) { literals(w, "x"); },
         {0x7F, 0x78, 0x00, 0xFF, 0xC0}},
        {"a full flag byte is followed by its eight data bytes", [](CrunchWriter& w) { literals(w, "abcdefghi"); },
         {0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x7F, 0x69, 0x00, 0xFF, 0xC0}},
        {"a data byte after the eighth flag bit precedes the next flag byte",
         [](CrunchWriter& w) {
             literals(w, "abcdefg");
             w.emitMatch(3, 2);
         },
         {0x01, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x02, 0x7F, 0x00, 0xFF, 0xC0}},
        {"distance 1 is offset byte 0, length 2 is gamma bit 0", [](CrunchWriter& w) { w.emitMatch(1, 2); },
         {0xBF, 0x00, 0x00, 0xFF, 0xE0}},
        {"length 3 is gamma bits 100", [](CrunchWriter& w) { w.emitMatch(3, 3); }, {0xCF, 0x02, 0x00, 0xFF, 0xF8}},
        {"distance 129 is offset byte 0x80 and flag bits 0001", [](CrunchWriter& w) { w.emitMatch(129, 2); },
         {0x8B, 0x80, 0x00, 0xFF, 0xFE}},
    };
    for (const WriterCase& c : cases) {
        EXPECT_EQ(writtenStream(c.write), c.stream) << c.name;
    }
}

// Inputs that exercise literals, short and long distances, runs and the depth limit.
std::vector<std::string> generatedInputs()
{
    const auto text = [](const testing::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };
    return {
        text(testing::randomWords(3000, 9, 1)),
        text(testing::repeatedPieces(5000, 2)),
        text(testing::repeatAtDistance(300, 1900, 3)),
        text(testing::randomRuns(3000, 40, 4)),
    };
}

TEST(CrunchWriter, WritesExactlyTheBitsTheSearchCounted)
{
    // Gathered over all inputs, because a single input need not contain a long distance.
    bool sawLongDistance = false;
    for (const std::string& input : generatedInputs()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
        const auto size = static_cast<std::int32_t>(input.size());
        ParseSearch search;
        search.setInput(bytes, size);
        const testing::SearchedTokens searched = testing::searchTokens(search, size);
        const std::vector<Token>& expected = searched.tokens;
        const std::int64_t totalCost = searched.costBits;
        const auto stream = writtenStream([&](CrunchWriter& writer) {
            // Replays the search's tokens by hand, so this stream depends on the search and the
            // writer but not on LookaheadParse.
            for (const Token& token : expected) {
                if (token.isMatch) {
                    writer.emitMatch(token.distance, token.length);
                } else {
                    writer.emitLiteral(token.literal);
                }
            }
        });
        const auto tokens = testing::readTokens(stream);
        // Stops before the optional is dereferenced: a stream that cannot be read back has no
        // tokens to compare.
        ASSERT_TRUE(tokens.has_value());
        EXPECT_EQ(*tokens, expected);
        sawLongDistance = sawLongDistance ||
            std::any_of(expected.begin(), expected.end(), [](const Token& t) { return t.distance > 128; });
        // Tokens and the 26-bit end marker fill the file up to its last, partly used flag byte.
        const auto spareBits = static_cast<std::int64_t>(stream.size()) * 8 - (totalCost + 26);
        // For example, one match at distance 129 and length 2 costs 14 bits; with the marker that
        // is 40 bits, exactly 5 bytes and 0 spare. A result of 8 or more would mean a whole byte
        // that the count does not explain.
        EXPECT_GE(spareBits, 0);
        EXPECT_LT(spareBits, 8);

        // The second route to the same stream: the parse finds its matches through a MatchFinder
        // and emits tokens as it goes.
        LookaheadParse parse;
        MatchFinder finder(fastestKernel(), MatchMethod::Adaptive, LookaheadParse::matchForms);
        std::int64_t reportedCost = 0;
        const auto driven = writtenStream([&](CrunchWriter& writer) {
            reportedCost = parse.parse({bytes, input.size()}, finder, writer);
        });
        EXPECT_EQ(driven, stream);
        EXPECT_EQ(reportedCost, totalCost);
    }
    // Distances up to 128 fit the offset byte alone, so without this check a change to the
    // generators could leave the longer form untested unnoticed.
    EXPECT_TRUE(sawLongDistance) << "the inputs no longer reach the long offset form";
}

} // namespace
} // namespace crunch
