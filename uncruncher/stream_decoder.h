// stream_decoder - expands a crunched stream, refusing damaged streams instead of trusting them.
//
// Contract: the decoder never reads outside its input and never writes outside its output. Every
// input fetch goes through one bounds check (a fetch past the end yields zero bits and marks the
// stream truncated, which is reported before the token is applied); every match distance is
// checked against the bytes produced so far, every length against the output limit, and every
// gamma prefix against the widest one that can still fit the limit. Bytes after the end marker
// are ignored.
//
// Decoding runs in two passes over the same loop: measure() validates the stream and counts its
// output without writing anything, so that a tiny stream asking for gigabytes is refused before
// any allocation; decodeInto() then fills a buffer of exactly that size.
#pragma once

#include <cstdint>
#include <span>

namespace crunch {

enum class DecodeStatus {
    Ok,
    Truncated,            // the input ended before the end marker
    DistanceBeforeStart,  // a match reaches before the first output byte
    RepeatBeforeOutput,   // a repeat token with no byte to repeat
    OutputTooLarge,       // the output would pass the limit
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::int32_t sizeBytes = 0;  // output size when status is Ok
};

class StreamDecoder {
public:
    // Validates the whole stream and returns its output size, writing nothing.
    [[nodiscard]] static DecodeResult measure(std::span<const std::uint8_t> input, std::int32_t outputLimit);

    // Expands a stream that measure() accepted; output.size() must be the size it returned.
    static void decodeInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
};

} // namespace crunch
