// match_copy - expands a match in 8- or 16-byte pieces that may run past its end.
// SPDX-License-Identifier: Zlib
//
// A match copies length bytes from distance bytes back, front to back, so that a distance
// shorter than the length repeats a pattern. Copying a piece is exact as long as the piece reads
// only bytes written before it, that is, when the distance is at least the piece size. Shorter
// distances first lay down a whole number of periods of at least a piece, byte by byte, after
// which pieces at that multiple of the distance read the same bytes the pattern would. Every
// function may write up to pieceSlackBytes past the end of the match: the caller keeps that much
// room behind the output, and the bytes there are overwritten by later tokens or cut off.
#pragma once

#include <cstdint>
#include <cstring>

namespace crunch {

inline constexpr std::int64_t pieceSlackBytes = 16;

inline void copyPiece8(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 8); }
inline void copyPiece16(std::uint8_t* to, const std::uint8_t* from) { std::memcpy(to, from, 16); }

// Distances 1..7: rare outside long runs, where they matter most. Kept out of line, so that the
// decoding loop around the common copies keeps its registers.
[[gnu::noinline]] inline void copyShortDistance(std::uint8_t* to, std::int64_t distance, std::int64_t length)
{
    if (distance == 1) {
        std::uint64_t byte8 = to[-1] * std::uint64_t{0x0101010101010101};
        for (std::int64_t t = 0; t < length; t += 16) {
            std::memcpy(to + t, &byte8, 8);
            std::memcpy(to + t + 8, &byte8, 8);
        }
        return;
    }
    // The smallest multiple of the distance that is at least 8.
    const std::int64_t period = (8 + distance - 1) / distance * distance;
    const std::int64_t head = length < period ? length : period;
    for (std::int64_t t = 0; t < head; ++t) {
        to[t] = to[t - distance];
    }
    for (std::int64_t t = period; t < length; t += 8) {
        copyPiece8(to + t, to + t - period);
    }
}

inline void copyMatch(std::uint8_t* to, std::int64_t distance, std::int64_t length)
{
    const std::uint8_t* from = to - distance;
    if (distance < 8) [[unlikely]] {
        copyShortDistance(to, distance, length);
        return;
    }
    // Two pieces of eight cover most matches whatever the distance; the second reads what the
    // first wrote when the distance is under 16.
    copyPiece8(to, from);
    copyPiece8(to + 8, from + 8);
    if (length > 16) [[unlikely]] {
        if (distance >= 16) {
            for (std::int64_t t = 16; t < length; t += 16) {
                copyPiece16(to + t, from + t);
            }
        } else {
            for (std::int64_t t = 16; t < length; t += 8) {
                copyPiece8(to + t, from + t);
            }
        }
    }
}

// Exact: writes the length bytes of the match and nothing past them.
inline void copyMatchExactly(std::uint8_t* to, std::int64_t distance, std::int64_t length)
{
    const std::uint8_t* from = to - distance;
    if (distance >= length) {
        std::memcpy(to, from, static_cast<std::size_t>(length));
    } else if (distance == 1) {
        std::memset(to, to[-1], static_cast<std::size_t>(length));
    } else {
        for (std::int64_t t = 0; t < length; ++t) {
            to[t] = from[t];
        }
    }
}

} // namespace crunch
