// stream_format_test - token costs and the gamma code, written and read back.
// SPDX-License-Identifier: Zlib
#include "crunch_writer.h"
#include "stream_builder.h"
#include "stream_decoder.h"
#include "stream_format.h"
#include "written_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace crunch {
namespace {

using testing::StreamBuilder;

// Pins the gamma code to one table of values and bit strings, then checks the match costs that
// build on it. The writer, the decoder and the test StreamBuilder are each compared with the
// table, so two of them agreeing on a wrong code still fails.
struct GammaCase {
    std::int32_t value;
    std::string code;  // bits in writing order
};

// The code is value + 1 in binary, its leading one replaced by a one-bit for each digit after it
// and a zero. For 6, 7 is 111, giving 11, 0, 11.
const GammaCase gammaCases[] = {
    {0, "0"},
    {1, "100"},
    {2, "101"},
    {3, "11000"},
    {6, "11011"},
    {7, "1110000"},
    {65533, "111111111111111" "0" "111111111111110"},
};

TEST(GammaCode, WriterEmitsTheCode)
{
    for (const GammaCase& c : gammaCases) {
        const auto written = testing::writtenStream([&](CrunchWriter& w) { w.writeGamma(c.value); });
        EXPECT_EQ(written, StreamBuilder().bits(c.code).endMarker().stream()) << c.value;
        EXPECT_EQ(gammaLength(c.value), static_cast<std::int32_t>(c.code.size())) << c.value;
    }
}

// 65533 is the largest value that works here, as 65534 would make a length the decoder takes for
// the end.
TEST(GammaCode, DecoderReadsTheCodeAsARepeatLength)
{
    for (const GammaCase& c : gammaCases) {
        // One literal, then a Repeat whose length is the gamma value plus two.
        const auto stream = StreamBuilder().literal('x').bit(1).byte(0).bits(c.code).endMarker().stream();
        const DecodeResult r = StreamDecoder::measure(stream, 1 << 20);
        EXPECT_EQ(r.status, DecodeStatus::Ok) << c.value;
        EXPECT_EQ(r.sizeBytes, 1 + c.value + 2) << c.value;
    }
}

TEST(GammaCode, TestBuilderAgreesWithTheTable)
{
    for (const GammaCase& c : gammaCases) {
        EXPECT_EQ(StreamBuilder().gamma(static_cast<std::uint32_t>(c.value)).stream(),
                  StreamBuilder().bits(c.code).stream())
            << c.value;
    }
}

TEST(MatchCost, ShortAndLongForms)
{
    struct Case {
        std::int32_t distance;
        std::int32_t length;
        std::int32_t bits;
    };
    // Up to distance 128 a match costs 9 bits plus its gamma code, beyond that 13. Length 9 is
    // gamma 7, seven bits, so 9 + 7 = 16.
    for (const Case c : {Case{1, 2, 10}, {128, 2, 10}, {129, 2, 14}, {2046, 3, 16}, {3, 9, 16}, {1, 65535, 40}}) {
        EXPECT_EQ(matchCostBits(c.distance, c.length), c.bits) << c.distance << " " << c.length;
    }
}

} // namespace
} // namespace crunch
