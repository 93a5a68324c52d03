// optimal_parse_test - the optimal mode reaches the exhaustive optimum and its streams round-trip.
// SPDX-License-Identifier: Zlib
#include "corpus.h"
#include "crunch/crunch.h"
#include "exhaustive_parse.h"
#include "generated_inputs.h"
#include "optimal_parse.h"
#include "sanitized_build.h"
#include "stream_decoder.h"
#include "written_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::Bytes;

constexpr std::size_t corpusPrefixBytes = testing::sanitizedBuild ? 3000 : 12000;
// The end marker's bits, which the token cost leaves out.
constexpr std::int64_t endMarkerBits = 26;

struct Crunched {
    std::int64_t costBits = 0;
    Bytes stream;
};

Crunched crunchWith(Mode mode, const Bytes& input)
{
    crunch::Bytes stream;
    const CrunchResult result = crunch::crunch(input, stream, mode);
    EXPECT_EQ(result.status, Status::Ok);
    return {result.tokenBits, Bytes(stream.begin(), stream.end())};
}

// The stream of one OptimalParse object, which may have crunched other inputs before.
Bytes crunchedBy(OptimalParse& parse, const Bytes& input)
{
    MatchFinder finder;
    return testing::writtenStream([&](CrunchWriter& writer) { (void)parse.parse(input, finder, writer); });
}

Bytes expand(const Bytes& stream)
{
    const DecodeResult r = StreamDecoder::measure(stream, 1 << 30);
    EXPECT_EQ(r.status, DecodeStatus::Ok);
    if (r.status != DecodeStatus::Ok) {
        return {};
    }
    Bytes out(static_cast<std::size_t>(r.sizeBytes));
    StreamDecoder::decodeInto(stream, out);
    return out;
}

// The optimal stream holds exactly the bits of its cost (a stream of B bits fills ceil(B / 8)
// bytes whatever its mix of flag and data bytes), expands back to the input and is never
// bigger than the depth-limited search's. Returns the cost.
std::int64_t expectSoundStream(const Bytes& input)
{
    const Crunched best = crunchWith(Mode::Optimal, input);
    EXPECT_EQ(static_cast<std::int64_t>(best.stream.size()), (best.costBits + endMarkerBits + 7) / 8);
    EXPECT_TRUE(expand(best.stream) == input);
    EXPECT_LE(best.costBits, crunchWith(Mode::Lookahead, input).costBits);
    return best.costBits;
}

void expectOptimal(const Bytes& input) { EXPECT_EQ(expectSoundStream(input), testing::exhaustiveCostBits(input)); }

struct Family {
    std::string name;
    Bytes input;
};

std::vector<Family> generatedFamilies()
{
    std::vector<Family> families;
    for (const std::size_t size : {0, 1, 2, 3, 4, 5, 6, 9, 17, 33, 130, 300, 700}) {
        families.push_back({"one symbol, " + std::to_string(size), Bytes(size, 'x')});
    }
    std::uint32_t seed = 1;
    for (const std::uint32_t alphabet : {2u, 4u, 256u}) {
        for (const std::size_t size : {1, 2, 3, 8, 40, 500, 3000}) {
            families.push_back({"alphabet " + std::to_string(alphabet) + ", " + std::to_string(size),
                                testing::randomBytes(size, alphabet, seed++)});
        }
    }
    for (const std::size_t vocabulary : {3, 20, 200}) {
        families.push_back({"words from " + std::to_string(vocabulary),
                            testing::randomWords(3000, vocabulary, seed++)});
    }
    // Small periods repeat at many distances, so they stay short while the finder scans directly.
    for (const std::size_t period : {2, 3, 7, 64, 127, 128, 129, 130, 2045, 2046, 2047, 2048}) {
        const std::size_t size = period < 100 ? 500 : 2 * period + 300;
        families.push_back({"period " + std::to_string(period), testing::periodicBytes(period, size, seed++)});
    }
    for (const std::size_t distance : {127, 128, 129, 130, 2045, 2046, 2047, 2048}) {
        for (const std::size_t block : {2, 3, 5, 40}) {
            families.push_back({"block " + std::to_string(block) + " at " + std::to_string(distance),
                                testing::repeatAtDistance(block, distance, seed++)});
        }
    }
    return families;
}

TEST(OptimalParse, ReachesTheExhaustiveOptimumOnGeneratedInputs)
{
    for (const Family& family : generatedFamilies()) {
        SCOPED_TRACE(family.name);
        expectOptimal(family.input);
    }
}

TEST(OptimalParse, ReachesTheExhaustiveOptimumOnCorpusPrefixes)
{
    CRUNCH_SKIP_WITHOUT_CORPUS();
    for (const std::string& name : testing::corpusNames()) {
        SCOPED_TRACE(name);
        Bytes bytes = testing::readCorpusFile(name);
        bytes.resize(std::min(bytes.size(), corpusPrefixBytes));
        expectOptimal(bytes);
    }
}

// Past 65536 positions the rest costs wrap around their ring: on random bytes, with short
// matches, the exhaustive program still runs in moments. A period of 2046 makes the matches run
// into the 65535-byte cap, where the exhaustive program would need n * 65535 steps, so that
// input is held to its stream's size, the round trip and the depth-limited search.
TEST(OptimalParse, InputsPastTheCostRingAndTheLengthCap)
{
    expectOptimal(testing::randomBytes(70000, 256, 20));
    (void)expectSoundStream(testing::periodicBytes(2046, 2046 + 65535 + 3000, 21));
}

// One parse reused across inputs must not carry anything from one input into the next.
TEST(OptimalParse, ReusedParseGivesTheSameStreamAsAFreshOne)
{
    const Bytes first = testing::periodicBytes(130, 1000, 7);
    const Bytes second = testing::randomBytes(1000, 2, 8);
    OptimalParse reused;
    (void)crunchedBy(reused, first);
    OptimalParse fresh;
    EXPECT_TRUE(crunchedBy(reused, second) == crunchedBy(fresh, second));
}

} // namespace
} // namespace crunch
