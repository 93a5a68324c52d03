// in_place_decode_test - the analysing pass's figures and decoding in place at exactly the gap.
// SPDX-License-Identifier: Zlib
//
// The gap is checked three ways: against figures worked out by hand on small streams, against a
// plain bit-at-a-time in-place decode written from the format alone (it must succeed at the gap
// and fail one byte below), and by the library's own in-place decode, which must succeed at the
// gap and refuse, detected, one byte below.
#include "corpus.h"
#include "crunch/crunch.h"
#include "generated_inputs.h"
#include "plain_in_place.h"
#include "stream_builder.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace crunch {
namespace {

using testing::Bytes;
using testing::StreamBuilder;

Bytes bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

Bytes crunched(const Bytes& input, Mode mode = Mode::Lookahead)
{
    crunch::Bytes stream;
    EXPECT_EQ(crunch::crunch(input, stream, mode).status, Status::Ok);
    return {stream.begin(), stream.end()};
}

// The stream copied to the end of a buffer of output size + gap, as a caller would lay it out.
struct InPlaceRun {
    InPlaceResult result;
    Bytes buffer;
};

InPlaceRun decodeInPlaceWith(const Bytes& stream, std::size_t bufferBytes)
{
    InPlaceRun run{{}, Bytes(std::max(bufferBytes, stream.size()), 0xA5)};
    run.buffer.resize(bufferBytes);
    if (stream.size() <= bufferBytes) {
        std::copy(stream.begin(), stream.end(),
                  run.buffer.end() - static_cast<std::ptrdiff_t>(stream.size()));
    }
    run.result = decodeInPlace(run.buffer, stream.size());
    return run;
}

// In place at exactly the gap gives the output, by the library and by the plain reference; one
// byte less is refused by both. The library's refusal is the detected overwrite, or, when the
// smaller buffer cannot even hold the stream, that.
void expectExactGap(const Bytes& stream, const Bytes& output, std::int64_t gap, const std::string& name)
{
    const std::size_t fits = output.size() + static_cast<std::size_t>(gap);
    const InPlaceRun atGap = decodeInPlaceWith(stream, fits);
    ASSERT_EQ(atGap.result.status, Status::Ok) << name;
    ASSERT_EQ(atGap.result.outputBytes, output.size()) << name;
    EXPECT_TRUE(std::equal(output.begin(), output.end(), atGap.buffer.begin())) << name;
    const auto plain = testing::plainInPlaceDecode(stream, fits);
    ASSERT_TRUE(plain.has_value()) << name;
    EXPECT_TRUE(*plain == output) << name;
    if (gap == 0) {
        return;
    }
    const std::size_t short1 = fits - 1;
    const InPlaceRun below = decodeInPlaceWith(stream, short1);
    EXPECT_EQ(below.result.status,
              stream.size() > short1 ? Status::StreamOutsideBuffer : Status::OverwritesStream)
        << name;
    EXPECT_FALSE(testing::plainInPlaceDecode(stream, short1).has_value()) << name;
}

struct StatsCase {
    const char* name;
    Bytes stream;
    std::string output;
    std::int64_t literals;
    std::int64_t matches;
    std::int64_t repeats;
    std::int64_t gap;  // worked out by hand from the byte each token reads last
};

Bytes joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Bytes worked(const std::string& name) { return testing::workedStream(name).stream; }

std::vector<StatsCase> statsCases()
{
    return {
        // Nothing is written: the buffer needs only hold the 4-byte stream.
        {"worked empty", worked("empty"), "", 0, 0, 0, 4},
        // Literals never catch up with their reading: the stream's own size decides.
        {"worked a", worked("a"), "a", 1, 0, 0, 4},
        {"worked abc", worked("abc"), "abc", 3, 0, 0, 4},
        // The repeat writes output bytes 1..3 after 3 stream bytes: lead 1, 1 - (4 - 6) = 3.
        {"worked aaaa", worked("aaaa"), "aaaa", 1, 0, 1, 3},
        // The match takes the flag byte 1F for its value bits before writing up to byte 11 with
        // 6 stream bytes read: lead 6, 6 - (12 - 9) = 3.
        {"worked abcabcabcabc", worked("abcabcabcabc"), "abcabcabcabc", 3, 1, 0, 3},
        // The repeat's code ends with the first flag byte; the next is taken only by the end
        // marker, after the repeat wrote: lead 10 - 4 = 6, 6 - (10 - 8) = 4 (3 if it counted).
        {"a flag byte used up by a token is replaced only when the next token needs a bit",
         StreamBuilder().literals("ab").match(1, 8).endMarker().stream(), "ab" + std::string(8, 'b'), 2, 0, 1,
         4},
        // Offset byte 128 with four zero bits is distance 1, but a match, not a repeat.
        {"long form at distance 1 counts as a match",
         StreamBuilder().literal('z').bit(1).longOffset(0).gamma(1).endMarker().stream(), "zzzz", 1, 1, 0, 3},
        // Bytes after the end marker are part of what is loaded: 0 - (3 - 11) = 8.
        {"bytes after the end marker count in the stream's size", joined(worked("abc"), {0x80, 0x05, 0xFF, 0xFF}),
         "abc", 3, 0, 0, 8},
    };
}

TEST(InPlaceDecode, FiguresOfHandWorkedStreams)
{
    for (const StatsCase& c : statsCases()) {
        StreamStats stats;
        ASSERT_EQ(analyse(c.stream, stats), Status::Ok) << c.name;
        EXPECT_EQ(stats.streamBytes, static_cast<std::int64_t>(c.stream.size())) << c.name;
        EXPECT_EQ(stats.outputBytes, static_cast<std::int64_t>(c.output.size())) << c.name;
        EXPECT_EQ(stats.literals, c.literals) << c.name;
        EXPECT_EQ(stats.matches, c.matches) << c.name;
        EXPECT_EQ(stats.repeats, c.repeats) << c.name;
        EXPECT_EQ(stats.inPlaceGap, c.gap) << c.name;
        expectExactGap(c.stream, bytesOf(c.output), c.gap, c.name);
    }
}

TEST(InPlaceDecode, DamagedStreamsAreReportedAsDamageNotAsOverwrites)
{
    const Bytes worked12 = worked("abcabcabcabc");
    const struct {
        const char* name;
        Bytes stream;
        Status status;
    } cases[] = {
        {"ends inside a gamma code", {worked12.begin(), worked12.begin() + 5}, Status::Truncated},
        {"ends inside the end marker", {worked12.begin(), worked12.begin() + 8}, Status::Truncated},
        {"match before the start", StreamBuilder().literal('a').match(2, 2).endMarker().stream(),
         Status::DistanceBeforeStart},
        {"repeat before any output", StreamBuilder().match(1, 2).endMarker().stream(),
         Status::RepeatBeforeOutput},
    };
    for (const auto& c : cases) {
        StreamStats stats;
        EXPECT_EQ(analyse(c.stream, stats), c.status) << c.name;
        // A buffer far larger than any gap: the damage is what stops the decode.
        EXPECT_EQ(decodeInPlaceWith(c.stream, c.stream.size() + 64).result.status, c.status) << c.name;
    }
    StreamStats stats;
    EXPECT_EQ(analyse(worked12, stats, 11), Status::OutputTooLarge);
}

TEST(InPlaceDecode, AStreamLongerThanTheBufferIsRefused)
{
    Bytes buffer = worked("empty");
    EXPECT_EQ(decodeInPlace(buffer, 5).status, Status::StreamOutsideBuffer);
    EXPECT_EQ(decodeInPlace(buffer, 4).status, Status::Ok);
}

// The token counts, independently of the decoder: the cruncher writes distance 1 as a repeat.
void expectTokenCounts(const Bytes& stream, const StreamStats& stats, const std::string& name)
{
    const auto tokens = testing::readTokens(stream);
    ASSERT_TRUE(tokens.has_value()) << name;
    const auto count = [&](auto kind) { return std::count_if(tokens->begin(), tokens->end(), kind); };
    EXPECT_EQ(stats.literals, count([](const testing::Token& t) { return !t.isMatch; })) << name;
    EXPECT_EQ(stats.repeats, count([](const testing::Token& t) { return t.isMatch && t.distance == 1; }))
        << name;
    EXPECT_EQ(stats.matches, count([](const testing::Token& t) { return t.isMatch && t.distance > 1; }))
        << name;
}

void expectExactGapOfCrunched(const Bytes& input, Mode mode, const std::string& name)
{
    const Bytes stream = crunched(input, mode);
    StreamStats stats;
    ASSERT_EQ(analyse(stream, stats), Status::Ok) << name;
    ASSERT_EQ(stats.outputBytes, static_cast<std::int64_t>(input.size())) << name;
    EXPECT_EQ(stats.streamBytes, static_cast<std::int64_t>(stream.size())) << name;
    // The buffer always holds the whole stream.
    EXPECT_GE(stats.outputBytes + stats.inPlaceGap, stats.streamBytes) << name;
    expectTokenCounts(stream, stats, name);
    expectExactGap(stream, input, stats.inPlaceGap, name);
}

struct GeneratedCase {
    const char* name;
    Bytes (*make)();
};

constexpr std::size_t large = 1536 * 1024;  // past 1 MiB, where a lead has longest to build up

const GeneratedCase generatedCases[] = {
    {"one byte", [] { return bytesOf("x"); }},
    {"two bytes", [] { return bytesOf("xy"); }},
    {"a short run", [] { return Bytes(40, 'r'); }},
    {"short random", [] { return testing::randomBytes(100, 256, 1); }},
    {"incompressible, 1.5 MiB", [] { return testing::randomBytes(large, 256, 2); }},
    {"text-like, 1.5 MiB", [] { return testing::randomWords(large, 400, 3); }},
    {"one long run, 1.5 MiB", [] { return Bytes(large, 0); }},
    {"period 3, 1.2 MiB", [] { return testing::periodicBytes(3, 1200 * 1024, 4); }},
    {"records, 1.1 MiB", [] { return testing::recordBytes(72 * 1024, 5); }},
    {"a run, then incompressible",
     [] { return joined(Bytes(300000, 7), testing::randomBytes(300000, 256, 6)); }},
    {"incompressible, then a run",
     [] { return joined(testing::randomBytes(300000, 256, 7), Bytes(300000, 7)); }},
    {"two letters, 1.1 MiB", [] { return testing::randomBytes(1100 * 1024, 2, 8); }},
};

void PrintTo(const GeneratedCase& c, std::ostream* out)
{
    *out << c.name;
}

class InPlaceGenerated : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(InPlaceGenerated, ExactGapInBothModes)
{
    const Bytes input = GetParam().make();
    const std::string name = GetParam().name;
    expectExactGapOfCrunched(input, Mode::Lookahead, name);
    expectExactGapOfCrunched(input, Mode::Optimal, name + " (optimal)");
}

INSTANTIATE_TEST_SUITE_P(Inputs, InPlaceGenerated, ::testing::ValuesIn(generatedCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; },
        '_');
    return name;
});

class InPlaceCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(InPlaceCorpus, ExactGapOfTheCorpusFile)
{
    CRUNCH_SKIP_WITHOUT_CORPUS();
    expectExactGapOfCrunched(testing::readCorpusFile(GetParam()), Mode::Lookahead, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, InPlaceCorpus, ::testing::ValuesIn(testing::corpusParameters()),
                         [](const auto& info) { return testing::corpusParameterName(info.param); });

} // namespace
} // namespace crunch
