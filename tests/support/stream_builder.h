// stream_builder - test-only writer and reader of crunched streams, independent of the programs.
// SPDX-License-Identifier: Zlib
//
// StreamBuilder lays out flag bits and data bytes by the interleaving rule (a flag byte takes
// its place in the stream when its first bit is needed), so tests can craft any stream, valid or
// not, without trusting the production writer. readTokens() parses a stream back into tokens and
// the number of bits each occupies, so tests can check the writer without the production decoder.
#pragma once

#include "stream_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crunch::testing {

class StreamBuilder {
public:
    StreamBuilder& bit(int value)
    {
        if (bitsInFlag == 8) {
            flagIndex = bytes.size();
            bytes.push_back(0);
            bitsInFlag = 0;
        }
        if (value != 0) {
            bytes[flagIndex] = static_cast<std::uint8_t>(bytes[flagIndex] | (0x80 >> bitsInFlag));
        }
        ++bitsInFlag;
        return *this;
    }
    // Flag bits given as text, e.g. "11011"; other characters are skipped.
    StreamBuilder& bits(const std::string& text)
    {
        for (const char c : text) {
            if (c == '0' || c == '1') {
                bit(c - '0');
            }
        }
        return *this;
    }
    StreamBuilder& ones(int count)
    {
        for (int i = 0; i < count; ++i) {
            bit(1);
        }
        return *this;
    }
    StreamBuilder& byte(std::uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Gamma code of value: k one-bits, a zero, then the k bits of value + 1 below its top bit.
    StreamBuilder& gamma(std::uint32_t value)
    {
        const std::uint64_t m = std::uint64_t{value} + 1;
        int k = 0;
        while ((m >> (k + 1)) != 0) {
            ++k;
        }
        ones(k).bit(0);
        for (int i = k - 1; i >= 0; --i) {
            bit(static_cast<int>((m >> i) & 1));
        }
        return *this;
    }
    StreamBuilder& literal(std::uint8_t value) { return bit(0).byte(value); }
    StreamBuilder& literals(const std::string& text)
    {
        for (const char c : text) {
            literal(static_cast<std::uint8_t>(c));
        }
        return *this;
    }
    // A match written in the form its distance calls for (offset byte 0 for distance 1).
    StreamBuilder& match(std::uint32_t distance, std::uint32_t length)
    {
        const std::uint32_t offset = distance - 1;
        bit(1);
        if (offset < 128) {
            byte(static_cast<std::uint8_t>(offset));
        } else {
            longOffset(offset);
        }
        return gamma(length - 2);
    }
    // Offset byte with the top bit set and four more flag bits: any 11-bit offset, even 0.
    StreamBuilder& longOffset(std::uint32_t offset)
    {
        byte(static_cast<std::uint8_t>(0x80 | (offset & 0x7F)));
        for (int shift = 10; shift >= 7; --shift) {
            bit(static_cast<int>((offset >> shift) & 1));
        }
        return *this;
    }
    // The end marker the way the cruncher writes it: no value bits after the prefix.
    StreamBuilder& endMarker() { return bit(1).byte(0).ones(16).bit(0); }

    [[nodiscard]] const std::vector<std::uint8_t>& stream() const { return bytes; }

private:
    std::vector<std::uint8_t> bytes;
    std::size_t flagIndex = 0;
    int bitsInFlag = 8;
};

struct Token {
    bool isMatch = false;
    std::uint8_t literal = 0;
    std::int32_t distance = 0;
    std::int32_t length = 0;
    std::int32_t bits = 0;  // flag bits plus eight per data byte

    bool operator==(const Token&) const = default;
};

// Tokens of a stream up to its end marker (which is not returned); nullopt when the stream ends
// before the end marker or holds a length the cruncher never writes. Knows nothing of output bytes, so it accepts any distance.
inline std::optional<std::vector<Token>> readTokens(const std::vector<std::uint8_t>& stream)
{
    StreamReader reader(stream);
    std::vector<Token> tokens;
    while (!reader.overrun()) {
        const std::int32_t bitsBefore = reader.bitsTaken();
        Token token;
        if (reader.bit() == 0) {
            token.literal = static_cast<std::uint8_t>(reader.byte());
        } else {
            token.isMatch = true;
            const auto [offsetByte, offset] = reader.offset();
            const int k = reader.gammaPrefix(16);
            // Sixteen one-bits can only be an end marker here: the cruncher's lengths need fifteen.
            if (k == 16) {
                return reader.overrun() || offsetByte != 0 ? std::nullopt : std::optional(tokens);
            }
            const std::uint64_t m = reader.gammaValue(k);
            token.distance = static_cast<std::int32_t>(offset) + 1;
            token.length = static_cast<std::int32_t>(m) + 1;
            if (offsetByte == 0 && token.length > 65535) {
                return reader.overrun() ? std::nullopt : std::optional(tokens);
            }
        }
        token.bits = reader.bitsTaken() - bitsBefore;
        tokens.push_back(token);
    }
    return std::nullopt;
}

} // namespace crunch::testing
