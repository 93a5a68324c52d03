// stream_decoder - expands a crunched stream, refusing damaged streams instead of trusting them.
//
// Contract: the decoder never reads outside its input and never writes outside its output. Every
// input fetch goes through one bounds check (a fetch past the end yields zero bits and marks the
// stream truncated, which is reported before the token is applied); every match distance is
// checked against the bytes produced so far, every length against the output limit, and every
// gamma prefix against the widest one that can still fit the limit. Bytes after the end marker
// are ignored.
//
// One loop serves three ways of running it. decode() expands in a single pass into a buffer that
// grows as the output does, up to a limit the caller keeps modest. measure() validates the stream
// and counts its output without writing anything, so that a tiny stream asking for gigabytes is
// refused before any allocation; decodeInto() then fills a buffer of exactly that size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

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
    // Expands the stream in one pass into output (resized to the result), growing it as needed.
    // OutputTooLarge means only that the output would pass outputLimit.
    [[nodiscard]] static DecodeResult decode(std::span<const std::uint8_t> input, std::int32_t outputLimit,
                                             std::vector<std::uint8_t>& output);

    // Validates the whole stream and returns its output size, writing nothing.
    [[nodiscard]] static DecodeResult measure(std::span<const std::uint8_t> input, std::int32_t outputLimit);

    // Expands a stream that measure() accepted; output.size() must be the size it returned.
    static void decodeInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
};

} // namespace crunch
