// fast_tokens - decodes tokens far from the ends of the input and the output, branch-light.
// SPDX-License-Identifier: Zlib
//
// Each step takes the literals that the top flag bits announce, then one match, and applies
// them only when they are provably sound; anything else (a match near the start of the output, a
// length that would pass the output's room, a gamma prefix over 15 bits, the end marker, a
// repeat past 65535) stops the loop before the token, and the checked path takes it with the
// same cursor. So the fast path never decides that a stream is damaged, and both paths give the
// same output and the same verdict on every stream.
//
// Why it is fast. A token never reads a data byte between its first flag bit and its last: the
// bits after a match's offset byte are the rest of the current flag byte followed by whole flag
// bytes, straight from the stream. One 64-bit window (the unread flag bits, then the eight bytes
// after the offset byte) therefore holds a whole match token of up to 35 bits, and the next flag
// byte too when the token uses up the last one: the long-form offset bits, the gamma prefix (a
// count of leading ones) and its value bits come out with shifts, without a branch per flag byte.
// The literals before the match come from a count of leading zeros in the flag bits and are
// copied eight bytes at a time. Long and short forms mix unpredictably in real streams, so the
// form selects with arithmetic, never with a branch. The remaining branches (the checks) almost
// always go the same way.
//
// Once the output holds 2048 bytes (every distance reaches into it) and has room for the longest
// match the path takes, a second build of the step drops the distance and room checks (see
// farStartBytes). Input: the loop runs while at least inputMarginBytes remain, which covers every
// byte one step may read (up to 7 literals, the offset byte, the eight window bytes, the next flag
// byte).
//
// The output policy (decode_outputs.h) sees each step's literal run and match with their stream
// positions: that is where analyse() counts tokens and follows the output's lead over the stream,
// for a few additions and no extra branch; the other outputs compile it away.
#pragma once

#include "stream_cursor.h"
#include "stream_format.h"

#include <bit>
#include <cstdint>
#include <cstring>

// Inlined into every caller, so that a caller built for a wider instruction set (see
// fast_tokens_dispatch.h) compiles the loop with it.
#if defined(__GNUC__) || defined(__clang__)
#define CRUNCH_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define CRUNCH_ALWAYS_INLINE inline
#endif

namespace crunch {

inline constexpr std::int64_t inputMarginBytes = 16;
// Widest gamma prefix the fast path takes: every length up to 65535 and every repeat.
inline constexpr std::int32_t fastPrefixBits = 15;

namespace fastbits {

#if defined(__GNUC__) || defined(__clang__)
inline std::uint64_t byteSwap64(std::uint64_t value) { return __builtin_bswap64(value); }
#else
inline std::uint64_t byteSwap64(std::uint64_t value)
{
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) {
        swapped = swapped << 8 | (value >> (8 * i) & 0xFF);
    }
    return swapped;
}
#endif

// The eight bytes at `at` as a number whose most significant byte is the first: stream order,
// so that flag bits run from the top down across byte boundaries.
inline std::uint64_t loadInStreamOrder(const std::uint8_t* at)
{
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    if constexpr (std::endian::native == std::endian::little) {
        value = byteSwap64(value);
    }
    return value;
}

} // namespace fastbits

// The fast path's reading state: the cursor with its flag bits held as in a window.
struct FastCursor {
    const std::uint8_t* in;  // next unread byte
    std::uint64_t flags;     // the unread flag bits at the top; below them anything
    std::int64_t used;       // bits of the current flag byte already taken, 0..7
};

// Far from the start of the output (every distance reaches into it) and with room for the
// longest match this path takes: the distance and room checks fall away, and a repeat needs no
// check of its own, since a prefix of at most farPrefixBits keeps its length under 65535.
inline constexpr std::int64_t farStartBytes = 2048;
inline constexpr std::int32_t farPrefixBits = 14;
inline constexpr std::int64_t farRoomBytes = (std::int64_t{2} << farPrefixBits) + 8;

// Takes the literals the flag bits announce and the match after them, or only the literals when
// they run to the end of the flag byte. Returns false, leaving everything as it was, when the
// token must go to the checked path. Far: see farStartBytes.
template <bool far, typename Output>
CRUNCH_ALWAYS_INLINE bool fastStep(FastCursor& at, Output& out)
{
    using namespace fastbits;
    const std::uint8_t* in = at.in;
    const auto run = static_cast<std::int64_t>(std::countl_zero(at.flags));
    // The flag bits taken once the literals are: at 8 the flag byte has only literals left.
    const std::int64_t taken = at.used + run;
    out.literals(in);
    if (taken >= 8) {
        // Literals up to the end of the flag byte; the next flag byte follows them.
        const std::int64_t available = 8 - at.used;
        out.takeLiterals(available, in);
        at.flags = std::uint64_t{in[available]} << 56;
        at.in = in + available + 1;
        at.used = 0;
        return true;
    }
    // A match; its offset byte follows the run < 8 literals, the window bytes follow it.
    const std::uint8_t* offsetAt = in + run;
    const std::uint32_t offsetByte = *offsetAt;
    const std::uint64_t after = loadInStreamOrder(offsetAt + 1);
    const std::int64_t restBits = 7 - taken;
    const std::uint64_t window = ((at.flags << run << 1) & ~(~std::uint64_t{0} >> restBits)) | (after >> restBits);
    // A long form takes four flag bits, offset bits 10..7. Offset byte 0 gives distance 1.
    const std::uint32_t longForm = offsetByte >> 7;
    const std::int64_t offsetBits = static_cast<std::int64_t>(longForm) * longOffsetExtraBits;
    const std::uint32_t highOffset = static_cast<std::uint32_t>(window >> 60) & (0u - longForm);
    const std::int64_t distance = ((offsetByte & 0x7F) | highOffset << 7) + 1;
    const std::uint64_t gamma = window << offsetBits;
    const auto k = static_cast<std::int64_t>(std::countl_one(gamma));
    if (k > (far ? farPrefixBits : fastPrefixBits)) {
        return false;
    }
    // The k value bits under a one-bit in place of the zero bit: the gamma value plus one;
    // the length is one more.
    const auto length = static_cast<std::int64_t>(((gamma << k) | std::uint64_t{1} << 63) >> (63 - k)) + 1;
    if constexpr (!far) {
        const std::int64_t producedBefore = out.produced() + run;
        if (offsetByte == 0 ? (length > maxMatchLength || producedBefore == 0) : distance > producedBefore) {
            return false;
        }
        if (length > out.room(in) - run) {
            return false;
        }
    }
    out.takeLiterals(run, in);
    const std::int64_t tokenBits = offsetBits + 2 * k + 1;
    // The flag bits taken from the current flag byte on: in whole bytes, the flag bytes the token
    // took and, when it used up the last one, the next one, already in the window; the rest is
    // what is taken of the last.
    const std::int64_t bits = taken + 1 + tokenBits;
    at.in = offsetAt + 1 + (bits >> 3);
    at.used = bits & 7;
    at.flags = window << tokenBits;
    // Without the next flag byte, which the checked path would not have read yet.
    out.takeMatch(offsetByte, distance, length, at.in - (at.used == 0 ? 1 : 0));
    return true;
}

// Decodes tokens from cursor into out (a CountingOutput or a BufferOutput) while the cursor is
// before inputStop and the output has room; returns with the cursor before the first token it
// did not take.
template <typename Output>
CRUNCH_ALWAYS_INLINE void fastTokens(StreamCursor& cursor, const std::uint8_t* inputStop, Output& output)
{
    // A local copy keeps the output position in a register rather than in memory that every
    // store could alias.
    Output out = output;
    if (cursor.next >= inputStop || out.room(cursor.next) < 8) {
        return;
    }
    FastCursor at{cursor.next, std::uint64_t{cursor.flags} << 32, std::int64_t{8} - cursor.available};
    if (cursor.available == 0) {
        at.flags = std::uint64_t{*at.in++} << 56;
        at.used = 0;
    }
    // From here on a flag byte is at hand (at least one bit of it unused) and room for eight
    // literals.
    for (;;) {
        if (out.produced() >= farStartBytes) {
            while (at.in < inputStop && out.room(at.in) >= farRoomBytes && fastStep<true>(at, out)) {
            }
        }
        if (at.in >= inputStop || out.room(at.in) < 8 || !fastStep<false>(at, out)) {
            break;
        }
    }
    const auto available = static_cast<std::int32_t>(8 - at.used);
    cursor = {at.in, static_cast<std::uint32_t>((at.flags & ~(~std::uint64_t{0} >> available)) >> 32), available};
    output = out;
}

} // namespace crunch
