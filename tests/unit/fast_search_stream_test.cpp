// The cruncher's streams with the per-position match table equal those of the direct-scan search.
#include "crunch_writer.h"
#include "current_process.h"
#include "cruncher.h"
#include "corpus.h"
#include "generated_inputs.h"
#include "parse_search.h"
#include "sanitized_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::Bytes;

constexpr std::size_t pieceScale = testing::sanitizedBuild ? 8 : 1;

Bytes readBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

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

class FastSearchStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("fast_search_stream_" + std::to_string(testing::currentProcessId()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The whole stream written by the cruncher's own lookahead mode.
    Bytes crunchedByCruncher(const Bytes& input)
    {
        CrunchWriter writer;
        const auto path = folder / "fast.pck";
        EXPECT_EQ(writer.open(path.string()), 0);
        Cruncher cruncher;
        static_cast<void>(cruncher.crunchTokens(input, writer));
        EXPECT_TRUE(writer.finish());
        return readBytes(path);
    }

    // The reference: the search scanning every distance at every node, driven position by
    // position as the cruncher does.
    Bytes crunchedByDirectSearch(const Bytes& input)
    {
        CrunchWriter writer;
        const auto path = folder / "direct.pck";
        EXPECT_EQ(writer.open(path.string()), 0);
        ParseSearch search;
        const auto size = static_cast<std::int32_t>(input.size());
        search.setInput(input.data(), size);
        for (std::int32_t position = 0; position < size;) {
            const SearchNode* result = search.searchFrom(position);
            writer.emitPath(result);
            position = result->position;
        }
        EXPECT_TRUE(writer.finish());
        return readBytes(path);
    }

    std::filesystem::path folder;

    void expectEqualStreams(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            const Bytes direct = crunchedByDirectSearch(c.input);
            ASSERT_FALSE(direct.empty()) << c.name;
            EXPECT_EQ(crunchedByCruncher(c.input), direct) << c.name;
        }
    }
};

TEST_F(FastSearchStream, EqualsTheDirectSearchStream)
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

TEST_F(FastSearchStream, EqualsTheDirectSearchStreamOnCorpusPieces)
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
