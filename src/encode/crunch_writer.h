// crunch_writer - writes tokens as a crunched stream, flag bytes interleaved with data bytes.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace crunch {

class CrunchWriter {
public:
    // Hands the stream to sink in pieces, in order, as they become final; the last at finish().
    explicit CrunchWriter(ByteSink sink);

    void emitLiteral(std::uint8_t byte);
    // A match at distance 1..2048 (the short form up to 128) of length minMatchLength or more.
    void emitMatch(std::int32_t distance, std::int32_t length);
    // Writes the end marker, completes the last flag byte and hands the rest to the sink.
    void finish();

    // The pieces of the tokens, for tests that lay out codes by hand.
    void writeBit(std::uint32_t bit);  // any non-zero bit counts as 1
    void writeByte(std::uint8_t byte);
    void writeBits(std::uint32_t bit, std::int32_t count);
    void writeGamma(std::int32_t value);  // value >= 0

private:
    void startFlagByte();  // stores the full flag byte and reserves the next one
    // Writes the count (0..maxCodeBits) low bits of code, the most significant first.
    void writeCode(std::uint32_t code, std::int32_t count);
    static constexpr std::int32_t maxCodeBits = 31;
    void deliver();  // hands every pending byte to the sink

    ByteSink sink;
    // Bytes not yet handed over: everything from the oldest flag byte still being filled, which
    // stands at placeholderIndex.
    std::vector<std::uint8_t> pending;
    std::size_t placeholderIndex = 0;
    std::uint8_t flagByte = 0;  // its bits so far, the newest in bit 0
    std::int32_t bitCount = 0;  // how many, 0..8
};

} // namespace crunch
