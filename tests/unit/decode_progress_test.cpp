// decode_progress_test - what decode() tells a progress sink, and that listening changes no output.
// SPDX-License-Identifier: Zlib
#include "crunch/crunch.h"
#include "generated_inputs.h"
#include "stream_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::StreamBuilder;

constexpr std::uint64_t mebibyte = 1 << 20;

struct Heard {
    std::uint64_t done;
    std::uint64_t total;
};

struct Listened {
    Status status;
    Bytes output;
    std::vector<Heard> heard;
};

Listened decodeListening(const std::vector<std::uint8_t> &stream)
{
    Listened l{Status::Ok, {}, {}};
    l.status = decode(stream, l.output, maxOutputBytes, [&l](std::uint64_t done, std::uint64_t total) {
        l.heard.push_back({done, total});
    });
    return l;
}

// The literals of data, then (unless cut) the end marker.
std::vector<std::uint8_t> literalStream(const testing::Bytes &data, bool withEnd)
{
    StreamBuilder b;
    for (const std::uint8_t byte : data) {
        b.literal(byte);
    }
    if (withEnd) {
        b.endMarker();
    }
    return b.stream();
}

// Every call has the stream's size as its total, and done grows strictly and stays below it
// until a last call, if any, at the total.
void expectGrowing(const std::vector<Heard> &heard, std::uint64_t streamBytes, const std::string &name)
{
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].total, streamBytes) << name << " call " << i;
        EXPECT_LE(heard[i].done, streamBytes) << name << " call " << i;
        if (i > 0) {
            EXPECT_GT(heard[i].done, heard[i - 1].done) << name << " call " << i;
        }
    }
}

TEST(DecodeProgress, ALargeStreamIsToldEachMebibyteReadThenTheWhole)
{
    const testing::Bytes data = testing::randomBytes(3 * mebibyte + mebibyte / 2, 256, 5);
    const std::vector<std::uint8_t> stream = literalStream(data, true);
    const Listened l = decodeListening(stream);
    ASSERT_EQ(l.status, Status::Ok);
    EXPECT_TRUE(std::equal(l.output.begin(), l.output.end(), data.begin(), data.end()));
    expectGrowing(l.heard, stream.size(), "literals");
    // 3.9 MiB of stream: after the first, second and third MiB, then the whole.
    ASSERT_EQ(l.heard.size(), 4u);
    for (std::size_t i = 0; i + 1 < l.heard.size(); ++i) {
        EXPECT_GE(l.heard[i].done, (i + 1) * mebibyte);
        EXPECT_LT(l.heard[i].done, (i + 1) * mebibyte + 64); // between tokens, right after the step
    }
    EXPECT_EQ(l.heard.back().done, stream.size());
}

TEST(DecodeProgress, ASmallStreamIsToldOnlyTheWhole)
{
    const struct {
        const char *name;
        std::vector<std::uint8_t> stream;
    } cases[] = {
        {"nothing", StreamBuilder().endMarker().stream()},
        {"three literals", StreamBuilder().literals("abc").endMarker().stream()},
        {"a MiB of literals", literalStream(testing::randomBytes(mebibyte * 7 / 8, 256, 6), true)},
    };
    for (const auto &c : cases) {
        const Listened l = decodeListening(c.stream);
        ASSERT_EQ(l.status, Status::Ok) << c.name;
        ASSERT_EQ(l.heard.size(), 1u) << c.name;
        EXPECT_EQ(l.heard[0].done, c.stream.size()) << c.name;
        EXPECT_EQ(l.heard[0].total, c.stream.size()) << c.name;
    }
}

TEST(DecodeProgress, ADamagedStreamNeverReachesTheWhole)
{
    const std::vector<std::uint8_t> stream = literalStream(testing::randomBytes(3 * mebibyte, 256, 7), false);
    const Listened l = decodeListening(stream);
    EXPECT_EQ(l.status, Status::Truncated);
    EXPECT_TRUE(l.output.empty());
    expectGrowing(l.heard, stream.size(), "truncated");
    ASSERT_EQ(l.heard.size(), 3u);
    EXPECT_LT(l.heard.back().done, stream.size());
}

// A stream that expands past 64 times its size plus a MiB is decoded in a second pass from its
// start; what the sink hears still only grows.
TEST(DecodeProgress, TheSecondPassOfAGreatExpansionStillOnlyGrows)
{
    const testing::Bytes data = testing::randomBytes(mebibyte + mebibyte / 4, 256, 8);
    StreamBuilder b;
    for (const std::uint8_t byte : data) {
        b.literal(byte);
    }
    constexpr std::uint32_t runLength = 65535;
    constexpr std::uint64_t runs = 110 * mebibyte / runLength;
    for (std::uint64_t i = 0; i < runs; ++i) {
        b.match(1, runLength);
    }
    b.endMarker();
    const std::vector<std::uint8_t> &stream = b.stream();
    ASSERT_GT(data.size() + runs * runLength, 64 * stream.size() + mebibyte); // past the one pass
    const Listened l = decodeListening(stream);
    ASSERT_EQ(l.status, Status::Ok);
    ASSERT_EQ(l.output.size(), data.size() + runs * runLength);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), l.output.begin()));
    EXPECT_EQ(l.output.back(), data.back());
    expectGrowing(l.heard, stream.size(), "expansion");
    ASSERT_GE(l.heard.size(), 2u);
    EXPECT_EQ(l.heard.back().done, stream.size());
}

} // namespace
} // namespace crunch
