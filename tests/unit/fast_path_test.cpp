// fast_path_test - the decoder against its own checked path alone, on valid and damaged streams.
// SPDX-License-Identifier: Zlib
//
// The fast path may take a token only when the checked path would apply it the same way, so it
// can never change an outcome. Here every entry point (decode, measure, analyse, decodeInto,
// decodeInPlace) must give, for every stream, the status, the output and the figures that the
// checked path gives when it takes every token itself. The streams are chosen for the fast path's
// edges: literal runs across flag bytes, short-form and long-form matches, distances below 8 and
// 16, repeats, lengths on both sides of the widest prefixes the fast path takes, the output limit
// and the in-place gap met exactly or missed by a byte; and each stream cut short and changed
// byte by byte, so that damage falls both where the fast path runs and where it hands over.
#include "checked_token.h"
#include "crunch/crunch.h"
#include "decode_outputs.h"
#include "generated_inputs.h"
#include "sanitized_build.h"
#include "stream_builder.h"
#include "stream_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace crunch {
namespace {

using Stream = std::vector<std::uint8_t>;

struct Outcome {
    DecodeResult result;
    Stream output;      // when Ok
    StreamStats stats;  // when Ok
};

bool operator==(const StreamStats& a, const StreamStats& b)
{
    return a.streamBytes == b.streamBytes && a.outputBytes == b.outputBytes && a.literals == b.literals &&
           a.matches == b.matches && a.repeats == b.repeats && a.inPlaceGap == b.inPlaceGap;
}

// Takes every token through the checked path, into out.
template <typename Output>
DecodeResult checkedOnly(std::span<const std::uint8_t> stream, std::int64_t limit, Output& out)
{
    StreamCursor cursor{stream.data()};
    for (;;) {
        const CheckedToken token = checkedToken(cursor, stream.data(), stream.data() + stream.size(), limit, out);
        if (token.step == TokenStep::End) {
            return {DecodeStatus::Ok, static_cast<std::int32_t>(out.produced())};
        }
        if (token.step == TokenStep::Failed) {
            return {token.status, 0};
        }
    }
}

Outcome referenceOutcome(const Stream& stream, std::int32_t limit)
{
    Outcome reference;
    DecodedBytes buffer(static_cast<std::size_t>(limit));  // not zeroed: only the output is touched
    BufferOutput written(buffer.data(), 0, limit, limit);
    reference.result = checkedOnly(stream, limit, written);
    if (reference.result.status == DecodeStatus::Ok) {
        reference.output.assign(buffer.begin(), buffer.begin() + reference.result.sizeBytes);
        AnalysingOutput analysed(limit, stream.data());
        const DecodeResult again = checkedOnly(stream, limit, analysed);
        reference.stats = analysed.stats(std::ssize(stream), again.sizeBytes);
    }
    return reference;
}

// The in-place decode of stream in a buffer of bufferBytes, by path, with the output it left.
template <typename Decode>
std::pair<DecodeResult, Stream> inPlace(const Stream& stream, std::size_t bufferBytes, Decode decode)
{
    Stream buffer(bufferBytes, 0xA5);
    std::copy(stream.begin(), stream.end(), buffer.end() - std::ssize(stream));
    const DecodeResult result = decode(std::span<std::uint8_t>(buffer));
    Stream output;
    if (result.status == DecodeStatus::Ok) {
        output.assign(buffer.begin(), buffer.begin() + result.sizeBytes);
    }
    return {result, output};
}

void expectSame(const DecodeResult& result, const DecodeResult& reference, const std::string& what)
{
    EXPECT_EQ(result.status, reference.status) << what;
    EXPECT_EQ(result.sizeBytes, reference.sizeBytes) << what;
}

// Every entry point against the checked path, for one stream and limit; in place also with a
// few bytes more than the gap when closer is set.
void expectAgreement(const Stream& stream, std::int32_t limit, const std::string& name, bool closer = true)
{
    const std::string what = name + ", limit " + std::to_string(limit);
    const Outcome reference = referenceOutcome(stream, limit);

    DecodedBytes grown;
    expectSame(StreamDecoder::decode(stream, limit, grown), reference.result, what + ": decode");
    EXPECT_TRUE(std::equal(grown.begin(), grown.end(), reference.output.begin(), reference.output.end()))
        << what << ": decode output";
    expectSame(StreamDecoder::measure(stream, limit), reference.result, what + ": measure");
    StreamStats stats;
    expectSame(StreamDecoder::analyse(stream, limit, stats), reference.result, what + ": analyse");
    if (reference.result.status != DecodeStatus::Ok) {
        return;
    }
    EXPECT_TRUE(stats == reference.stats) << what << ": analyse figures";

    Stream exact(reference.output.size(), 0x5A);
    StreamDecoder::decodeInto(stream, exact);
    EXPECT_EQ(exact, reference.output) << what << ": decodeInto";

    // In place a byte short of the gap (where the buffer can still hold the stream), at the gap,
    // and with a little more, where the fast path works close to the unread stream.
    const auto fits = static_cast<std::size_t>(reference.stats.outputBytes + reference.stats.inPlaceGap);
    for (const std::size_t bufferBytes : {fits - 1, fits, fits + 9, fits + 17, fits + 25, fits + 40}) {
        if (bufferBytes < stream.size() || (!closer && bufferBytes > fits)) {
            continue;
        }
        const auto library = inPlace(stream, bufferBytes, [&](std::span<std::uint8_t> buffer) {
            return StreamDecoder::decodeInPlace(buffer, stream.size());
        });
        const auto checked = inPlace(stream, bufferBytes, [&](std::span<std::uint8_t> buffer) {
            const auto size = static_cast<std::int64_t>(buffer.size());
            InPlaceOutput out(buffer.data(), size, size);
            return checkedOnly(buffer.last(stream.size()), size, out);
        });
        const std::string where = what + ": in place in " + std::to_string(bufferBytes) + " bytes";
        expectSame(library.first, checked.first, where);
        EXPECT_EQ(library.first.status, bufferBytes >= fits ? DecodeStatus::Ok : DecodeStatus::OverwritesStream)
            << where;
        EXPECT_EQ(library.second, checked.second) << where;
    }
}

// The stream cut short and changed a byte at a time, at positions spread over it and at its end.
std::vector<std::pair<std::string, Stream>> damagedVariants(const Stream& stream, std::size_t spread)
{
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < spread; ++i) {
        positions.push_back(stream.size() * i / spread);
    }
    for (std::size_t back = 1; back <= std::min<std::size_t>(24, stream.size()); ++back) {
        positions.push_back(stream.size() - back);
    }
    std::vector<std::pair<std::string, Stream>> variants;
    constexpr std::uint8_t changes[] = {0x01, 0x10, 0x80, 0xFF, 0x40, 0x07};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t at = positions[i];
        variants.emplace_back("cut to " + std::to_string(at), Stream(stream.begin(), stream.begin() + std::ptrdiff_t(at)));
        Stream changed = stream;
        changed[at] ^= changes[i % std::size(changes)];
        variants.emplace_back("byte " + std::to_string(at) + " changed", changed);
    }
    return variants;
}

Stream crunched(const testing::Bytes& input)
{
    Bytes stream;
    EXPECT_EQ(crunch::crunch(input, stream).status, Status::Ok);
    return {stream.begin(), stream.end()};
}

// Runs of one byte, some of them longer than a repeat token holds.
testing::Bytes runs(std::size_t size, std::uint32_t seed)
{
    const testing::Bytes values = testing::randomBytes(size / 64 + 1, 256, seed);
    testing::Bytes bytes;
    for (std::size_t i = 0; bytes.size() < size; ++i) {
        const std::size_t length = std::min(size - bytes.size(), std::size_t{1} << (i % 17));
        bytes.insert(bytes.end(), length, values[i % values.size()]);
    }
    return bytes;
}

// Lengths on both sides of the widest gamma prefixes the fast path takes (14 and 15 one-bits),
// far from the start of the output, as matches and as repeats, and distances 1 to 2048.
Stream edgeLengths()
{
    testing::StreamBuilder s;
    const testing::Bytes start = testing::randomBytes(4096, 256, 7);
    for (const std::uint8_t b : start) {
        s.literal(b);
    }
    for (const std::uint32_t length : {32767u, 32768u, 32769u, 65535u, 65536u, 2u, 3u}) {
        s.match(1, std::min(length, 65535u));
        s.match(17, length);
        s.match(2048, length);
        s.bit(1).longOffset(0).gamma(length - 2);
        for (std::uint32_t distance = 1; distance <= 20; ++distance) {
            s.match(distance, 2 + distance % 19);
        }
        s.literals("xy");
    }
    s.endMarker();
    return s.stream();
}

// A repeat whose length passes 65535 ends the stream, wherever it stands; what follows is never
// read.
Stream endingRepeat()
{
    testing::StreamBuilder s;
    for (const std::uint8_t b : testing::randomBytes(4096, 256, 9)) {
        s.literal(b);
    }
    s.bit(1).byte(0).gamma(65534);
    for (int i = 0; i < 64; ++i) {
        s.match(3, 40);
    }
    return s.stream();
}

// Far-reaching repeats whose last bit falls on each bit of a flag byte, then literals: the output
// runs furthest ahead of the stream at the last repeat, so the in-place gap depends on exactly
// which stream bytes it has read (the next flag byte not yet).
std::vector<Stream> repeatsAtEveryBit()
{
    std::vector<Stream> streams;
    for (int shift = 0; shift < 8; ++shift) {
        testing::StreamBuilder s;
        for (const std::uint8_t b : testing::randomBytes(3000, 256, 10)) {
            s.literal(b);
        }
        for (int i = 0; i < 5; ++i) {
            s.match(1, 20000);
        }
        s.literals(std::string(static_cast<std::size_t>(shift), 'q'));
        s.match(1, 20000);
        for (const std::uint8_t b : testing::randomBytes(64, 256, 11)) {
            s.literal(b);
        }
        s.endMarker();
        streams.push_back(s.stream());
    }
    return streams;
}

// After one long repeat the output leads the stream by most of it; then two literals and a long
// match of two bytes, again and again, take exactly as many stream bits as they write, so that
// decoding in place runs within a few bytes of the unread stream for a long stretch.
Stream closeInPlace()
{
    testing::StreamBuilder s;
    for (const std::uint8_t b : testing::randomBytes(2500, 256, 12)) {
        s.literal(b);
    }
    s.match(1, 3000);
    const testing::Bytes filler = testing::randomBytes(8000, 256, 13);
    for (std::size_t i = 0; i + 1 < filler.size(); i += 2) {
        s.literal(filler[i]).literal(filler[i + 1]).match(1000 + i % 1000, 2);
    }
    s.endMarker();
    return s.stream();
}

// A match reaching one byte before the start, and one reaching the very start, just before and
// after the output is long enough for every distance.
std::vector<std::tuple<std::string, Stream, bool>> farthestDistances()
{
    std::vector<std::tuple<std::string, Stream, bool>> streams;
    const testing::Bytes start = testing::randomBytes(2100, 256, 14);
    for (std::uint32_t produced = 2040; produced <= 2049; ++produced) {
        for (const std::uint32_t beyond : {0u, 1u}) {
            const std::uint32_t distance = std::min(produced + beyond, 2048u);
            testing::StreamBuilder s;
            for (std::uint32_t i = 0; i < produced; ++i) {
                s.literal(start[i]);
            }
            s.match(distance, 5);
            s.literals(std::string(40, 'w'));
            s.endMarker();
            streams.emplace_back("distance " + std::to_string(distance) + " after " + std::to_string(produced) + " bytes",
                                 s.stream(), distance <= produced);
        }
    }
    return streams;
}

struct Case {
    std::string name;
    Stream stream;
    bool valid = true;
    bool damaged = true;  // also cut short and changed byte by byte
};

std::vector<Case> cases()
{
    using namespace testing;
    const std::size_t size = sanitizedBuild ? 24 << 10 : 64 << 10;
    std::vector<Case> all = {
        {"text-like", crunched(randomWords(size, 300, 1))},
        {"random bytes", crunched(randomBytes(size, 256, 2))},
        {"two letters", crunched(randomBytes(size, 2, 3))},
        {"period 3", crunched(periodicBytes(3, size, 4))},
        {"period 11", crunched(periodicBytes(11, size, 5))},
        {"period 1500", crunched(periodicBytes(1500, size, 6))},
        {"records", crunched(recordBytes(size / 16, 7))},
        {"runs", crunched(runs(4 * size, 8))},
        {"edge lengths", edgeLengths()},
        {"repeat past 65535", endingRepeat()},
        {"close in place", closeInPlace()},
    };
    for (auto& [name, stream, valid] : farthestDistances()) {
        all.push_back({name, stream, valid, false});
    }
    const std::vector<Stream> aligned = repeatsAtEveryBit();
    for (std::size_t shift = 0; shift < aligned.size(); ++shift) {
        all.push_back({"repeats ending at flag bit " + std::to_string(shift), aligned[shift], true, false});
    }
    return all;
}

constexpr std::int32_t roomyLimit = 1 << 20;

TEST(FastPath, AgreesWithTheCheckedPathOnCrunchedAndCraftedStreams)
{
    for (const Case& c : cases()) {
        expectAgreement(c.stream, roomyLimit, c.name);
        const Outcome full = referenceOutcome(c.stream, roomyLimit);
        ASSERT_EQ(full.result.status, c.valid ? DecodeStatus::Ok : DecodeStatus::DistanceBeforeStart) << c.name;
        if (!c.valid) {
            continue;
        }
        // The limit met exactly, missed by a byte, and cut well inside the output.
        const std::int32_t size = full.result.sizeBytes;
        for (const std::int32_t limit : {size, size - 1, size - 17, size / 2, 3000, 40}) {
            if (limit >= 0) {
                expectAgreement(c.stream, limit, c.name);
            }
        }
    }
}

TEST(FastPath, AgreesWithTheCheckedPathOnDamagedStreams)
{
    const std::size_t spread = testing::sanitizedBuild ? 10 : 32;
    for (const Case& c : cases()) {
        if (!c.damaged) {
            continue;
        }
        for (const auto& [change, stream] : damagedVariants(c.stream, spread)) {
            expectAgreement(stream, roomyLimit, c.name + ", " + change, false);
        }
    }
}

} // namespace
} // namespace crunch
