// stream_reader - test-only reading of a crunched stream's flag bits and data bytes, interleaved.
// SPDX-License-Identifier: Zlib
//
// A flag byte is taken from the stream when a flag bit is needed and none is left; every other
// byte is a data byte, taken when its token needs it. The tests' own readers of streams (readTokens
// in stream_builder.h, the plain in-place decode) read through this, independent of the library's
// decoder. Reading past the end gives zeros and marks the reader overrun, so a caller checks once
// where its token is complete.
#pragma once

#include <cstdint>
#include <span>

namespace crunch::testing {

class StreamReader {
public:
    explicit StreamReader(std::span<const std::uint8_t> stream) : bytes(stream) {}

    // The next data byte.
    std::uint32_t byte()
    {
        bitCount += 8;
        return take();
    }
    // The next flag bit, the top one of its flag byte first.
    std::uint32_t bit()
    {
        if (flagBitsLeft == 0) {
            flags = take();
            flagBitsLeft = 8;
        }
        --flagBitsLeft;
        ++bitCount;
        return (flags >> flagBitsLeft) & 1;
    }

    struct Offset {
        std::uint32_t offsetByte = 0;  // 0 for a repeat or the end marker
        std::uint32_t offset = 0;      // the distance less one
    };
    // A match's offset: the offset byte, and when its top bit is set four flag bits more, the
    // offset's bits 10 down to 7.
    Offset offset()
    {
        Offset read;
        read.offsetByte = byte();
        read.offset = read.offsetByte & 0x7F;
        if (read.offsetByte >= 128) {
            for (int shift = 10; shift >= 7; --shift) {
                read.offset |= bit() << shift;
            }
        }
        return read;
    }
    // The one bits of a gamma prefix up to its zero, or up to most of them (the zero then unread).
    int gammaPrefix(int most)
    {
        int k = 0;
        while (k < most && bit() == 1) {
            ++k;
        }
        return k;
    }
    // The gamma value after a prefix of k: a one followed by k flag bits.
    std::uint64_t gammaValue(int k)
    {
        std::uint64_t value = 1;
        for (int i = 0; i < k; ++i) {
            value = 2 * value + bit();
        }
        return value;
    }

    [[nodiscard]] bool overrun() const { return pastEnd; }
    // Stream bytes taken so far, flag bytes and data bytes alike.
    [[nodiscard]] std::size_t bytesTaken() const { return at; }
    // Bits taken so far: one per flag bit, eight per data byte (flag bytes count bit by bit).
    [[nodiscard]] std::int32_t bitsTaken() const { return bitCount; }

private:
    std::uint32_t take()
    {
        if (at >= bytes.size()) {
            pastEnd = true;
            return 0;
        }
        return bytes[at++];
    }

    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    std::uint32_t flags = 0;
    int flagBitsLeft = 0;
    std::int32_t bitCount = 0;
    bool pastEnd = false;
};

} // namespace crunch::testing
