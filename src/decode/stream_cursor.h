// stream_cursor - the reading position between two tokens, and the checked bit reader over it.
// SPDX-License-Identifier: Zlib
//
// The stream interleaves flag bytes with data bytes: a flag byte stands where its first bit is
// needed. Between two tokens the reading state is therefore the next unread byte and the unread
// bits of the current flag byte; both decoding paths hand this state to each other.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace crunch {

struct StreamCursor {
    const std::uint8_t* next;    // next unread byte
    std::uint32_t flags = 0;     // unread flag bits, most significant first, zeros below them
    std::int32_t available = 0;  // how many (0..8); 0: the next bit needs a new flag byte
};

// Reads flag bits and data bytes in stream order with a bounds check on every fetch: a fetch
// past the end gives zero and sets overrun, which callers test once per token. The unread bits
// of the current flag byte sit at the top of flags, so that a run of one-bits or a group of
// value bits is taken a flag byte at a time; a new flag byte is fetched only when a bit of it is
// needed, as the stream places it.
class BitReader {
public:
    BitReader(const StreamCursor& cursor, const std::uint8_t* inputEnd)
        : next(cursor.next), end(inputEnd), flags(cursor.flags), available(cursor.available)
    {
    }

    // The state after the bits and bytes read so far.
    [[nodiscard]] StreamCursor cursor() const { return {next, flags, available}; }

    [[nodiscard]] std::uint32_t readBit()
    {
        if (available == 0) {
            refill();
        }
        const std::uint32_t bit = flags >> 31;
        flags <<= 1;
        --available;
        return bit;
    }

    [[nodiscard]] std::uint8_t readByte() { return fetch(); }

    // Counts one-bits up to the first zero bit (which it consumes), stopping early, without
    // reading further, after limit one-bits.
    [[nodiscard]] std::int32_t readPrefix(std::int32_t limit)
    {
        std::int32_t ones = 0;
        for (;;) {
            if (available == 0) {
                refill();
            }
            // Bits past the available ones are zero, so the count stops there at the latest.
            const auto run = std::min(static_cast<std::int32_t>(std::countl_one(flags)), available);
            if (ones + run >= limit) {
                consume(limit - ones);
                return limit;
            }
            ones += run;
            if (run < available) {
                consume(run + 1);
                return ones;
            }
            consume(run);
        }
    }

    // The gamma value whose prefix had k one-bits: 2^k + (k value bits) - 1.
    [[nodiscard]] std::int64_t readGammaValue(std::int32_t k)
    {
        return ((std::int64_t{1} << k) | readBits(k)) - 1;
    }

    // The next count bits (at most 31), most significant first.
    [[nodiscard]] std::uint32_t readBits(std::int32_t count)
    {
        std::uint32_t value = 0;
        while (count > 0) {
            if (available == 0) {
                refill();
            }
            const std::int32_t taken = std::min(count, available);
            value = value << taken | flags >> (32 - taken);
            consume(taken);
            count -= taken;
        }
        return value;
    }

    [[nodiscard]] bool overrun() const { return overrunSeen; }

private:
    void refill()
    {
        flags = std::uint32_t{fetch()} << 24;
        available = 8;
    }
    // 0 <= bits <= available (at most 8, so the shift is always defined).
    void consume(std::int32_t bits)
    {
        flags <<= bits;
        available -= bits;
    }
    std::uint8_t fetch()
    {
        if (next < end) {
            return *next++;
        }
        overrunSeen = true;
        return 0;
    }

    const std::uint8_t* next;
    const std::uint8_t* end;
    std::uint32_t flags;
    std::int32_t available;
    bool overrunSeen = false;
};

} // namespace crunch
