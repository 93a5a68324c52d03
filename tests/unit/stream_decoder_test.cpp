// stream_decoder_test - crafted streams and what the decoder must make of them.
// SPDX-License-Identifier: Zlib
#include "generated_inputs.h"
#include "stream_builder.h"
#include "stream_decoder.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::counting;
using testing::StreamBuilder;

// Feeds small built streams to the three ways of running StreamDecoder and checks that they agree
// on status and bytes. A table pairs each stream with the status and output it must give; one loop
// runs measure() and decode() on every row, and decodeInto() only where the row expects Ok and
// measure() agreed, since it needs the measured size. A second test decodes two large streams and
// looks at the room the output buffer holds. Rows that give no limit get noLimit, the largest size
// DecodeResult can report.
constexpr std::int32_t noLimit = std::numeric_limits<std::int32_t>::max();

struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> stream;
    DecodeStatus status;
    std::string output;  // expected when status is Ok
    // Kept last so that most rows can leave it out; only the rows about the limit set it.
    std::int32_t limit = noLimit;
};

std::vector<std::uint8_t> worked(const std::string& name) { return testing::workedStream(name).stream; }

const std::vector<std::uint8_t> worked12 = worked("abcabcabcabc");

// count must not exceed the stream's size, or the end iterator would pass the stream's end.
std::vector<std::uint8_t> prefixOf(const std::vector<std::uint8_t>& stream, std::size_t count)
{
    return {stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(count)};
}

std::vector<std::uint8_t> withTail(std::vector<std::uint8_t> stream, const std::vector<std::uint8_t>& tail)
{
    stream.insert(stream.end(), tail.begin(), tail.end());
    return stream;
}


// The decoder tests a token for truncation before its reach and its length. Missing bytes read as
// zero, so without that order a cut stream could pass for valid short tokens.
std::vector<DecodeCase> decodeCases()
{
    using S = DecodeStatus;
    // A length is the gamma value plus two. After offset byte 0, gamma 65533 gives 65535, still a
    // repeat, while 65534 gives 65536 and ends the stream; after long form offset 0 the same 65534
    // is copied, and one literal plus 65536 bytes make 65537. In the row that ends before long
    // offset bits, seven literals and the match bit use up the eight flag bits, so the next bit
    // needs an absent byte.
    return {
        {"worked empty", worked("empty"), S::Ok, ""},
        {"worked a", worked("a"), S::Ok, "a"},
        {"worked abc", worked("abc"), S::Ok, "abc"},
        {"worked aaaa", worked("aaaa"), S::Ok, "aaaa"},
        {"worked abcabcabcabc", worked12, S::Ok, "abcabcabcabc"},
        {"long form offset 0 is a plain match at distance 1",
         StreamBuilder().literal('z').bit(1).longOffset(0).gamma(1).endMarker().stream(), S::Ok, "zzzz"},
        {"long form offset 0 with an end-marker length is still a match",
         StreamBuilder().literal('z').bit(1).longOffset(0).gamma(65534).endMarker().stream(), S::Ok,
         std::string(65537, 'z')},
        {"repeat of gamma 65533 gives 65535 bytes",
         StreamBuilder().literal('q').bit(1).byte(0).gamma(65533).endMarker().stream(), S::Ok,
         std::string(65536, 'q')},
        {"gamma 65534 after offset 0 ends the stream",
         withTail(StreamBuilder().literal('q').bit(1).byte(0).gamma(65534).stream(), {0xFF}), S::Ok, "q"},
        {"match longer than its distance repeats a pattern",
         StreamBuilder().literals("ab").match(2, 7).endMarker().stream(), S::Ok, "ababababa"},
        {"long distance match",
         StreamBuilder().literals(std::string(200, 'x') + "yz").match(130, 3).endMarker().stream(), S::Ok,
         std::string(200, 'x') + "yz" + "xxx"},
        {"distance 2048, beyond what the cruncher writes, is read",
         StreamBuilder().literals(counting(2048)).bit(1).longOffset(2047).gamma(1).endMarker().stream(), S::Ok,
         counting(2048) + counting(3)},
        {"bytes after the end marker are ignored",
         withTail(worked("abc"), {0x80, 0x05, 0xFF, 0xFF}), S::Ok, "abc"},
        {"output exactly at the limit", worked("abc"), S::Ok, "abc", 3},

        {"empty input", {}, S::Truncated, ""},
        {"ends inside a literal", prefixOf(worked12, 1), S::Truncated, ""},
        {"ends before an offset byte", prefixOf(worked12, 4), S::Truncated, ""},
        {"ends inside a gamma code", prefixOf(worked12, 5), S::Truncated, ""},
        {"ends after a complete match", prefixOf(worked12, 6), S::Truncated, ""},
        {"ends inside the end marker prefix", prefixOf(worked12, 8), S::Truncated, ""},
        {"ends before long offset bits", StreamBuilder().literals("abcdefg").bit(1).byte(0x80).stream(),
         S::Truncated, ""},
        {"match reaches before the start", StreamBuilder().literal('a').match(2, 2).endMarker().stream(),
         S::DistanceBeforeStart, ""},
        {"match as the first token", StreamBuilder().match(5, 3).endMarker().stream(), S::DistanceBeforeStart, ""},
        {"long match reaches before the start",
         StreamBuilder().literals(std::string(128, 'x')).match(129, 2).endMarker().stream(),
         S::DistanceBeforeStart, ""},
        {"repeat before any output", StreamBuilder().match(1, 2).endMarker().stream(), S::RepeatBeforeOutput, ""},
        {"literal over the limit", worked("abc"), S::OutputTooLarge, "", 2},
        {"repeat over the limit", StreamBuilder().literal('a').match(1, 10).endMarker().stream(),
         S::OutputTooLarge, "", 10},
        {"match over the limit", StreamBuilder().literals("ab").match(2, 9).endMarker().stream(),
         S::OutputTooLarge, "", 10},
        {"gamma prefix too long for any output",
         StreamBuilder().literals("abc").bit(1).byte(2).ones(31).bit(0).ones(31).endMarker().stream(),
         S::OutputTooLarge, ""},
    };
}

TEST(StreamDecoder, CraftedStreams)
{
    for (const DecodeCase& c : decodeCases()) {
        const DecodeResult r = StreamDecoder::measure(c.stream, c.limit);
        EXPECT_EQ(r.status, c.status) << c.name;
        // The one-pass decoder agrees with the two passes on every row.
        DecodedBytes grown(3, 0xEE);
        // grown starts with three stray bytes, so the comparison below also shows that decode()
        // drops what the caller left there, on failure too.
        const DecodeResult onePass = StreamDecoder::decode(c.stream, c.limit, grown);
        EXPECT_EQ(onePass.status, c.status) << c.name;
        EXPECT_EQ(std::string(grown.begin(), grown.end()), c.status == DecodeStatus::Ok ? c.output : "") << c.name;
        // After a failure sizeBytes is 0 and decodeInto() must not run, as it expects a stream
        // that measure() accepted.
        if (r.status != DecodeStatus::Ok || c.status != DecodeStatus::Ok) {
            continue;
        }
        // Sized exactly, because decodeInto() takes the span's size as its limit and returns no
        // status, so a smaller buffer would end the decoding silently.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(r.sizeBytes));
        StreamDecoder::decodeInto(c.stream, out);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.output) << c.name;
    }
}

// The one-pass decoder reserves what the output needs, not a multiple of the stream: for a large
// stream of steady character the buffer ends at about one and a half times the output (half is
// its spare for a stream whose start expands less than the rest), here checked at 1 5/8 and a
// first block. Reserving four times the stream, as it once did, would hold 4.5 times a literal
// stream's output.
TEST(StreamDecoder, OnePassReservesLittleMoreThanTheOutput)
{
    const std::vector<std::uint8_t> data = testing::randomBytes(3 << 20, 256, 21);
    // A literal costs nine bits, a flag bit and a byte, so this stream is about 9/8 of its output.
    StreamBuilder literalsOnly;
    for (const std::uint8_t b : data) {
        literalsOnly.literal(b);
    }
    literalsOnly.endMarker();
    StreamBuilder runsAndLiterals;
    // Each round takes 90 bits for ten literals and 22 for the repeat, so 14 bytes of stream give
    // 110 of output.
    for (std::size_t i = 0; i < 100000; ++i) {
        runsAndLiterals.literals("abcdefghij").match(1, 100);
    }
    runsAndLiterals.endMarker();
    for (const StreamBuilder* builder : {&literalsOnly, &runsAndLiterals}) {
        // Fresh for each stream, since a reused buffer would keep the capacity the previous one
        // needed.
        DecodedBytes output;
        const DecodeResult r = StreamDecoder::decode(builder->stream(), noLimit, output);
        ASSERT_EQ(r.status, DecodeStatus::Ok);
        EXPECT_EQ(output.size(), static_cast<std::size_t>(r.sizeBytes));
        EXPECT_LE(output.capacity(), output.size() + output.size() * 5 / 8 + (2 << 20))
            << "stream " << builder->stream().size() << ", output " << output.size();
    }
}

} // namespace
} // namespace crunch
