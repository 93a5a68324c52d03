// stream_format - constants, token costs and the gamma code of the crunched stream.
// SPDX-License-Identifier: Zlib
//
// A crunched stream has no header. Flag bytes (eight flag bits, most significant first) are
// interleaved with data bytes: a flag byte sits in the stream at the point where its first bit
// is needed. Tokens:
//   literal        0, byte
//   short match    1, offset byte 1..127, gamma(length - 2)          distance = offset + 1
//   long match     1, offset byte 128..255, four flag bits, gamma    11-bit offset
//   repeat         1, offset byte 0, gamma(length - 2)               distance 1
//   end marker     1, offset byte 0, sixteen one-bits, zero bit      (length would pass 65535)
// The gamma code of v writes k one-bits and a zero bit, then the k low bits of v + 1 (most
// significant first), where 2^k <= v + 1 < 2^(k+1).
#pragma once

#include <bit>
#include <cstdint>

namespace crunch {

inline constexpr std::int32_t minMatchLength = 2;
inline constexpr std::int32_t maxMatchLength = 65535;
// The writer never uses distance 2047 or 2048, although eleven offset bits could reach them.
inline constexpr std::int32_t maxDistance = 2046;
inline constexpr std::int32_t maxShortDistance = 128;
inline constexpr std::int32_t longOffsetExtraBits = 4;
inline constexpr std::int32_t endMarkerPrefixBits = 16;

inline constexpr std::int32_t literalCostBits = 9;
inline constexpr std::int32_t shortMatchBaseBits = 9;   // flag bit and offset byte
inline constexpr std::int32_t longMatchBaseBits = 13;   // plus four offset flag bits
inline constexpr std::int32_t endMarkerCostBits = 26;

// Number of one-bits in the prefix of the gamma code of value (k, the top bit of value + 1).
[[nodiscard]] constexpr std::int32_t gammaPrefixBits(std::int32_t value)
{
    return static_cast<std::int32_t>(std::bit_width(static_cast<std::uint32_t>(value) + 1)) - 1;
}

// Bits of the gamma code of value >= 0: k one-bits, the zero, k value bits. Without a loop: the
// search evaluates it at every match node it creates.
[[nodiscard]] constexpr std::int32_t gammaLength(std::int32_t value) { return 2 * gammaPrefixBits(value) + 1; }

[[nodiscard]] constexpr std::int32_t matchCostBits(std::int32_t distance, std::int32_t length)
{
    const std::int32_t base = distance <= maxShortDistance ? shortMatchBaseBits : longMatchBaseBits;
    return base + gammaLength(length - minMatchLength);
}

} // namespace crunch
