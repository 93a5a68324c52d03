// crunch_progress_test - what crunch() tells a progress sink, and that listening changes no stream.
// SPDX-License-Identifier: Zlib
#include "crunch/crunch.h"
#include "generated_inputs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace crunch {
namespace {

// Records each progress call as a done and total pair and checks the sequence afterwards. The
// larger test first crunches without a listener, then again with a stream sink and a progress
// sink, and compares the two streams. Within one run the total has to stay fixed, done must not
// fall, and the last call must have the two equal.
struct Heard {
    std::uint64_t done;
    std::uint64_t total;
};

TEST(CrunchProgress, GrowsToItsTotalInEitherModeAndLeavesTheStreamAsItIs)
{
    const testing::Bytes input = testing::randomWords(600 * 1024, 300, 11);
    for (const Mode mode : {Mode::Lookahead, Mode::Optimal}) {
        Bytes quiet;
        ASSERT_EQ(crunch(input, quiet, mode).status, Status::Ok);
        Bytes heardStream;
        std::vector<Heard> heard;
        const CrunchResult result = crunch(
            input,
            [&](std::span<const std::uint8_t> piece) {
                heardStream.insert(heardStream.end(), piece.begin(), piece.end());
            },
            mode,
            [&](std::uint64_t done, std::uint64_t total) {
                heard.push_back({done, total});
            });
        ASSERT_EQ(result.status, Status::Ok);
        EXPECT_EQ(heardStream, quiet);
        // Every 64 Ki steps of work, then the end: more than a few calls, far fewer than bytes.
        ASSERT_GT(heard.size(), 8u);
        // For 614400 bytes the bound is 614 calls, so a sink called for each byte would fail.
        EXPECT_LT(heard.size(), input.size() / 1000);
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].total, heard.front().total);
            EXPECT_LE(heard[i].done, heard[i].total);
            if (i > 0) {
                // Equal neighbours are accepted: done may stand still between two calls, but not
                // go back.
                EXPECT_GE(heard[i].done, heard[i - 1].done);
            }
        }
        EXPECT_EQ(heard.back().done, heard.back().total);
    }
}

TEST(CrunchProgress, AnEmptyInputEndsAtOnce)
{
    std::vector<Heard> heard;
    const CrunchResult result = crunch(
        {}, [](std::span<const std::uint8_t>) {}, Mode::Lookahead,
        [&](std::uint64_t done, std::uint64_t total) {
            heard.push_back({done, total});
        });
    ASSERT_EQ(result.status, Status::Ok);
    // Even with no work to do, at least one call must come. The assertion also guards back(),
    // which is undefined on an empty vector.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().done, heard.back().total);
}

} // namespace
} // namespace crunch
