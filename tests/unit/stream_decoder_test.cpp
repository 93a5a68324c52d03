#include "stream_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crunch {
namespace {

std::string expand(const std::vector<std::uint8_t>& stream)
{
    const DecodeResult r = StreamDecoder::measure(stream, 1 << 30);
    EXPECT_EQ(r.status, DecodeStatus::Ok);
    std::string out(static_cast<std::size_t>(r.sizeBytes), '\0');
    StreamDecoder::decodeInto(stream, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()});
    return out;
}

TEST(StreamDecoder, WorkedStreams)
{
    EXPECT_EQ(expand({0xFF, 0x00, 0xFF, 0x80}), "");
    EXPECT_EQ(expand({0x7F, 0x61, 0x00, 0xFF, 0xC0}), "a");
    EXPECT_EQ(expand({0x1F, 0x61, 0x62, 0x63, 0x00, 0xFF, 0xF0}), "abc");
    EXPECT_EQ(expand({0x67, 0x61, 0x00, 0x00, 0xFF, 0xFC}), "aaaa");
    EXPECT_EQ(expand({0x1E, 0x61, 0x62, 0x63, 0x02, 0x1F, 0x00, 0xFF, 0xF0}), "abcabcabcabc");
}

} // namespace
} // namespace crunch
