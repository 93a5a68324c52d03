// checked_token - decodes one token with every check: the decoder's reference path.
// SPDX-License-Identifier: Zlib
//
// Every way a stream can be damaged is decided here and nowhere else: the fast path takes only
// tokens it can prove sound and leaves every other token, and every token near the end of the
// input or of the output, to this one. Checks, in order: a fetch past the end of the input
// (Truncated), a repeat before any output, a match reaching before the first output byte, and a
// length past the output limit. A repeat whose length passes 65535 is the end marker.
#pragma once

#include "stream_cursor.h"
#include "stream_decoder.h"
#include "stream_format.h"

#include <cstdint>

namespace crunch {

// Widest gamma prefix of an ordinary match: 2^31 would overflow every length we accept.
inline constexpr std::int32_t maxMatchPrefixBits = 30;

enum class TokenKind { Literal, Match, Repeat };

enum class TokenStep {
    Continue,  // a token was applied and the cursor moved past it
    End,       // the end marker was read
    Failed,    // the stream is damaged; the status says how
};

struct CheckedToken {
    TokenStep step = TokenStep::Continue;
    DecodeStatus status = DecodeStatus::Ok;
};

// Decodes the token at cursor and applies it to out, whose produced() is the output so far;
// limit is the most output the stream may produce. Once all of a token's bytes are read, and
// before it writes, out.admit(kind, readEnd, length) may refuse it (readEnd: the first stream
// byte not read yet); then out.makeRoom(length, consumed) lets a growing output grow. The cursor
// moves only past a token that was applied.
template <typename Output>
[[nodiscard]] CheckedToken checkedToken(StreamCursor& cursor, const std::uint8_t* inputStart,
                                        const std::uint8_t* inputEnd, std::int64_t limit, Output& out)
{
    BitReader reader(cursor, inputEnd);
    const std::int64_t produced = out.produced();
    const auto fail = [](DecodeStatus status) { return CheckedToken{TokenStep::Failed, status}; };
    const auto admitted = [&](TokenKind kind, std::int64_t length) {
        return out.admit(kind, reader.cursor().next, length);
    };
    const auto apply = [&](std::int64_t distance, std::int64_t length) {
        cursor = reader.cursor();
        out.makeRoom(length, cursor.next - inputStart);
        out.putCopy(distance, length);
        return CheckedToken{};
    };
    if (reader.readBit() == 0) {
        const std::uint8_t byte = reader.readByte();
        if (reader.overrun()) {
            return fail(DecodeStatus::Truncated);
        }
        if (!admitted(TokenKind::Literal, 1)) {
            return fail(DecodeStatus::OverwritesStream);
        }
        if (produced >= limit) {
            return fail(DecodeStatus::OutputTooLarge);
        }
        cursor = reader.cursor();
        out.makeRoom(1, cursor.next - inputStart);
        out.putByte(byte);
        return {};
    }
    const std::uint8_t offsetByte = reader.readByte();
    if (offsetByte == 0) {
        // Sixteen one-bits already make the length pass 65535: the end, whatever follows.
        const std::int32_t k = reader.readPrefix(endMarkerPrefixBits);
        const std::int64_t length = k == endMarkerPrefixBits ? 0 : reader.readGammaValue(k) + minMatchLength;
        if (reader.overrun()) {
            return fail(DecodeStatus::Truncated);
        }
        if (k == endMarkerPrefixBits || length > maxMatchLength) {
            return {TokenStep::End, DecodeStatus::Ok};
        }
        if (produced == 0) {
            return fail(DecodeStatus::RepeatBeforeOutput);
        }
        if (!admitted(TokenKind::Repeat, length)) {
            return fail(DecodeStatus::OverwritesStream);
        }
        if (length > limit - produced) {
            return fail(DecodeStatus::OutputTooLarge);
        }
        return apply(1, length);
    }
    std::int64_t offset = offsetByte;
    if (offsetByte >= 128) {
        // Four flag bits give offset bits 10..7, above the low seven of the byte.
        offset = (offsetByte & 0x7F) | std::int64_t{reader.readBits(longOffsetExtraBits)} << 7;
    }
    const std::int32_t k = reader.readPrefix(maxMatchPrefixBits + 1);
    if (k > maxMatchPrefixBits) {
        return fail(reader.overrun() ? DecodeStatus::Truncated : DecodeStatus::OutputTooLarge);
    }
    const std::int64_t length = reader.readGammaValue(k) + minMatchLength;
    const std::int64_t distance = offset + 1;
    if (reader.overrun()) {
        return fail(DecodeStatus::Truncated);
    }
    if (distance > produced) {
        return fail(DecodeStatus::DistanceBeforeStart);
    }
    if (!admitted(TokenKind::Match, length)) {
        return fail(DecodeStatus::OverwritesStream);
    }
    if (length > limit - produced) {
        return fail(DecodeStatus::OutputTooLarge);
    }
    return apply(distance, length);
}

} // namespace crunch
