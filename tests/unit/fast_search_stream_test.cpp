// fast_search_stream_test - the lookahead parse with its match table chooses the tokens of the direct-scan search.
// SPDX-License-Identifier: Zlib
#include "corpus.h"
#include "counter_kernels.h"
#include "crunch_writer.h"
#include "generated_inputs.h"
#include "lookahead_parse.h"
#include "match_finder.h"
#include "parse_search.h"
#include "sanitized_build.h"
#include "search_tokens.h"
#include "written_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::Bytes;

constexpr std::size_t pieceScale = testing::sanitizedBuild ? 8 : 1;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A piece from a third of the way into a corpus file, past its opening.
Bytes corpusPiece(const std::string& name, std::size_t size)
{
    const Bytes whole = testing::readCorpusFile(name);
    const std::size_t offset = whole.size() / 3;
    const std::size_t end = std::min(whole.size(), offset + size / pieceScale);
    return {whole.begin() + static_cast<std::ptrdiff_t>(offset), whole.begin() + static_cast<std::ptrdiff_t>(end)};
}

struct Case {
    std::string name;
    Bytes input;
};

// The tokens of the lookahead parse with its match table, read back from its stream; nullopt when
// the stream cannot be read back. By default the finder is the one the cruncher uses.
std::optional<std::vector<testing::Token>> crunchedByCruncher(const Bytes& input,
                                                               const CounterKernel& kernel = fastestKernel(),
                                                               MatchMethod method = MatchMethod::Adaptive)
{
    LookaheadParse parse;
    MatchFinder finder(kernel, method, LookaheadParse::matchForms);
    const auto stream =
        testing::writtenStream([&](CrunchWriter& writer) { (void)parse.parse(input, finder, writer); });
    return testing::readTokens(stream);
}

// The reference: the search scanning every distance at every node, driven position by position
// as the cruncher does.
std::vector<testing::Token> crunchedByDirectSearch(const Bytes& input)
{
    ParseSearch search;
    const auto size = static_cast<std::int32_t>(input.size());
    search.setInput(input.data(), size);
    return testing::searchTokens(search, size).tokens;
}

void expectEqualStreams(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const std::vector<testing::Token> direct = crunchedByDirectSearch(c.input);
        EXPECT_EQ(direct.empty(), c.input.empty()) << c.name;
        EXPECT_EQ(crunchedByCruncher(c.input), std::optional(direct)) << c.name;
    }
}

TEST(FastSearchStream, EqualsTheDirectSearchStream)
{
    expectEqualStreams({
        {"empty", {}},
        {"one byte", bytesOf("a")},
        {"run of four", bytesOf("aaaa")},
        {"period three", bytesOf("abcabcabcabc")},
        {"short text", bytesOf("the cat sat on the mat; the cat sat on the hat")},
        {"two letters", testing::randomBytes(3000, 2, 1)},
        {"four letters", testing::randomBytes(5000, 4, 2)},
        {"words", testing::randomWords(30000 / pieceScale, 300, 3)},
        {"period 130", testing::periodicBytes(130, 20000 / pieceScale, 4)},
        {"blocks at 2046", testing::repeatAtDistance(300, 2046, 5)},
    });
}

// Every kernel and every method of finding the matches gives the parse the same table.
TEST(FastSearchStream, EveryMatchFinderGivesTheDirectSearchStream)
{
    const Bytes inputs[] = {testing::randomBytes(4000, 2, 6), testing::randomWords(20000 / pieceScale, 300, 7),
                            testing::periodicBytes(129, 9000, 8)};
    for (const Bytes& input : inputs) {
        const auto direct = std::optional(crunchedByDirectSearch(input));
        for (const CounterKernel* kernel : counterKernels) {
            if (!kernel->available()) {
                continue;
            }
            for (const MatchMethod method : {MatchMethod::Adaptive, MatchMethod::Pairs, MatchMethod::Counters}) {
                EXPECT_EQ(crunchedByCruncher(input, *kernel, method), direct)
                    << kernel->name << ", method " << static_cast<int>(method) << ", " << input.size() << " bytes";
            }
        }
    }
}

TEST(FastSearchStream, EqualsTheDirectSearchStreamOnCorpusPieces)
{
    CRUNCH_SKIP_WITHOUT_CORPUS();
    std::vector<Case> pieces;
    for (const std::string& name : testing::corpusNames()) {
        pieces.push_back({name, corpusPiece(name, 20000)});
    }
    expectEqualStreams(pieces);
}

} // namespace
} // namespace crunch
