// edge_streams - hand-written streams that reach each corner of the format, with their output.
// SPDX-License-Identifier: Zlib
#include "edge_streams.h"

#include "stream_builder.h"

#include <bit>
#include <random>
#include <string>

namespace crunch::targets {

namespace {

// A stream written token by token beside a model of the bytes it decodes to. Copies run front to
// back one byte at a time, so a distance shorter than the length repeats a pattern, as the
// format says.
class ModelStream {
  public:
    explicit ModelStream(std::uint32_t seed) : random(seed) {}

    ModelStream& literal(std::uint8_t value)
    {
        builder.literal(value);
        output.push_back(value);
        flagBits += 1;
        return *this;
    }
    ModelStream& randomLiterals(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            literal(static_cast<std::uint8_t>(random()));
        }
        return *this;
    }
    // Literals until the next token's flag bit falls on position (0 = most significant).
    ModelStream& literalsUpToBit(int position)
    {
        while (flagBits % 8 != static_cast<std::size_t>(position)) {
            randomLiterals(1);
        }
        return *this;
    }
    // A match in the form its distance calls for: offset byte 0 (a repeat) for distance 1, the
    // short form up to 128, the long form beyond.
    ModelStream& match(std::uint32_t distance, std::uint32_t length)
    {
        builder.match(distance, length);
        flagBits += 1 + (distance > 128 ? 4 : 0) + gammaBits(length - 2);
        return copy(distance, length);
    }
    // A match in the long form whatever its distance, even distance 1 (offset 0).
    ModelStream& longMatch(std::uint32_t distance, std::uint32_t length)
    {
        builder.bit(1).longOffset(distance - 1).gamma(length - 2);
        flagBits += 1 + 4 + gammaBits(length - 2);
        return copy(distance, length);
    }
    [[nodiscard]] TargetCase finish(const std::string& name)
    {
        builder.endMarker();
        TargetCase result{"edge/" + name, builder.stream(), output, CaseKind::Edge, false};
        result.literalHeavy = isLiteralHeavy(result.stream, result.output.size());
        return result;
    }

  private:
    static std::size_t gammaBits(std::uint32_t value)
    {
        return 2 * static_cast<std::size_t>(std::bit_width(value + 1)) - 1;
    }
    ModelStream& copy(std::uint32_t distance, std::uint32_t length)
    {
        for (std::uint32_t i = 0; i < length; ++i) {
            output.push_back(output[output.size() - distance]);
        }
        return *this;
    }

    crunch::testing::StreamBuilder builder;
    Bytes output;
    std::size_t flagBits = 0;
    std::mt19937 random;
};

constexpr std::uint32_t distances[] = {1, 2, 127, 128, 129, 2046, 2047, 2048};
constexpr std::uint32_t lengths[] = {2, 3, 255, 256, 257};
constexpr std::uint32_t longDistanceForLengths = 1000;
constexpr std::size_t runBytes = 40000;
constexpr std::uint32_t longestRepeat = 40;

// The history every bit-position case starts from: long enough for its long match.
constexpr std::size_t positionPreamble = 400;

enum class TokenKind { Literal, ShortMatch, LongMatch, Repeat, EndMarker };

struct KindName {
    TokenKind kind;
    const char* name;
};
constexpr KindName tokenKinds[] = {
    {TokenKind::Literal, "literal"},      {TokenKind::ShortMatch, "short-match"},
    {TokenKind::LongMatch, "long-match"}, {TokenKind::Repeat, "repeat"},
    {TokenKind::EndMarker, "end-marker"},
};

TargetCase tokenAtBit(TokenKind kind, const char* kindName, int position, std::uint32_t seed)
{
    ModelStream stream(seed);
    stream.randomLiterals(positionPreamble).literalsUpToBit(position);
    switch (kind) {
    case TokenKind::Literal:
        stream.literal(0x5A);
        break;
    case TokenKind::ShortMatch:
        stream.match(5, 4);
        break;
    case TokenKind::LongMatch:
        stream.match(300, 6);
        break;
    case TokenKind::Repeat:
        stream.match(1, 5);
        break;
    case TokenKind::EndMarker:
        return stream.finish(std::string(kindName) + "-at-bit-" + std::to_string(position));
    }
    // A few tokens after it, so that what follows the token is decoded from the right place.
    stream.literal(0xA5).match(3, 3).literal(0x3C);
    return stream.finish(std::string(kindName) + "-at-bit-" + std::to_string(position));
}

} // namespace

std::vector<TargetCase> edgeCases()
{
    std::vector<TargetCase> cases;
    std::uint32_t seed = 1;
    for (const std::uint32_t distance : distances) {
        ModelStream stream(seed++);
        stream.randomLiterals(std::max<std::size_t>(distance, 16)).match(distance, 6).literal(0x11);
        cases.push_back(stream.finish("distance-" + std::to_string(distance)));
    }
    {
        ModelStream stream(seed++);
        stream.randomLiterals(8).longMatch(1, 7).literal(0x22);
        cases.push_back(stream.finish("long-offset-0"));
    }
    {
        ModelStream stream(seed++);
        stream.randomLiterals(8).longMatch(5, 9).literal(0x33);
        cases.push_back(stream.finish("long-form-distance-5"));
    }
    for (const std::uint32_t length : lengths) {
        ModelStream shortStream(seed++);
        shortStream.randomLiterals(8).match(3, length).literal(0x44);
        cases.push_back(shortStream.finish("length-" + std::to_string(length) + "-distance-3"));
        ModelStream longStream(seed++);
        longStream.randomLiterals(longDistanceForLengths).match(longDistanceForLengths, length).literal(0x55);
        cases.push_back(longStream.finish("length-" + std::to_string(length) + "-distance-" +
                                          std::to_string(longDistanceForLengths)));
    }
    {
        ModelStream stream(seed++);
        stream.literal(0x77).match(1, runBytes - 1);
        cases.push_back(stream.finish("run-" + std::to_string(runBytes)));
    }
    {
        ModelStream stream(seed++);
        for (std::uint32_t length = 2; length <= longestRepeat; ++length) {
            stream.randomLiterals(1).match(1, length);
        }
        cases.push_back(stream.finish("repeat-lengths-2-to-" + std::to_string(longestRepeat)));
    }
    for (const KindName& kind : tokenKinds) {
        for (int position = 0; position < 8; ++position) {
            cases.push_back(tokenAtBit(kind.kind, kind.name, position, seed++));
        }
    }
    return cases;
}

} // namespace crunch::targets
