// plain_in_place - decodes a stream in place the plain way, a bit at a time, as the reference.
// SPDX-License-Identifier: Zlib
//
// Written from the format alone and independent of the library's decoder: the stream is copied to
// the end of a buffer, flag bits are taken one at a time (a flag byte is fetched when a bit is
// needed and none is left), every token reads all its bytes before it writes, and every byte
// written is checked against the stream bytes not yet read. The tests hold the library's in-place
// gap to it: the plain decode must succeed at the gap and fail one byte below.
#pragma once

#include "stream_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace crunch::testing {

// The output when stream, placed at the end of a buffer of bufferBytes, decodes into the buffer's
// start without writing over an unread stream byte; nullopt when it does not fit, a write would
// reach an unread stream byte, or the stream is damaged.
inline std::optional<std::vector<std::uint8_t>> plainInPlaceDecode(const std::vector<std::uint8_t>& stream,
                                                                   std::size_t bufferBytes)
{
    if (stream.size() > bufferBytes) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> buffer(bufferBytes);
    const std::size_t streamStart = bufferBytes - stream.size();
    std::copy(stream.begin(), stream.end(), buffer.begin() + static_cast<std::ptrdiff_t>(streamStart));
    StreamReader reader({buffer.data() + streamStart, stream.size()});
    std::size_t written = 0;
    const auto put = [&](std::uint8_t byte) {
        if (written >= streamStart + reader.bytesTaken()) {
            return false;  // would write over a stream byte not yet read
        }
        buffer[written++] = byte;
        return true;
    };
    // The end marker: the output so far, unless the marker itself was cut short.
    const auto ended = [&]() -> std::optional<std::vector<std::uint8_t>> {
        if (reader.overrun()) {
            return std::nullopt;
        }
        return std::vector<std::uint8_t>(buffer.begin(),
                                         buffer.begin() + static_cast<std::ptrdiff_t>(written));
    };
    for (;;) {
        if (reader.bit() == 0) {
            const auto byte = static_cast<std::uint8_t>(reader.byte());
            if (reader.overrun() || !put(byte)) {
                return std::nullopt;
            }
            continue;
        }
        const auto [offsetByte, offset] = reader.offset();
        const int k = reader.gammaPrefix(30);
        if (offsetByte == 0 && k >= 16) {
            return ended();
        }
        if (k == 30) {
            return std::nullopt;
        }
        const std::uint64_t value = reader.gammaValue(k);
        const std::uint64_t length = value + 1;
        if (offsetByte == 0 && length > 65535) {
            return ended();
        }
        const std::size_t distance = offset + 1;
        if (reader.overrun() || distance > written) {
            return std::nullopt;
        }
        for (std::uint64_t i = 0; i < length; ++i) {
            if (!put(buffer[written - distance])) {
                return std::nullopt;
            }
        }
    }
}

} // namespace crunch::testing
