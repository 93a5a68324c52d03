// stream_decoder - expands a crunched stream, refusing damaged streams instead of trusting them.
// SPDX-License-Identifier: Zlib
//
// Contract: the decoder never reads outside its input and never writes outside its output. Every
// input fetch goes through one bounds check (a fetch past the end yields zero bits and marks the
// stream truncated, which is reported before the token is applied); every match distance is
// checked against the bytes produced so far, every length against the output limit, and every
// gamma prefix against the widest one that can still fit the limit. Bytes after the end marker
// are ignored.
//
// Every entry point runs the same two paths (stream_decoder.cpp): a fast one far from the ends of
// the input and the output, and a checked one for every other token, which alone decides that a
// stream is damaged. decode() expands in a single pass into a buffer that grows with the expansion
// seen so far (never reserved ahead from the input size), up to a limit the caller keeps modest;
// decodeInto() writes into a buffer whose exact size is known. measure() validates the stream
// and counts its output without writing anything, so that a tiny stream asking for gigabytes is
// refused before any allocation; decodeInto() then fills a buffer of exactly that size (and, given
// a buffer of another size, still writes nothing outside it).
// analyse() is measure() that also counts the tokens and finds the in-place gap, and
// decodeInPlace() decodes a stream that sits at the end of its own output buffer, checking before
// every token that it writes no stream byte still unread.
#pragma once

#include "crunch/crunch.h"

#include <cstdint>
#include <span>

namespace crunch {

// The one-pass decoder's output: bytes that are not zeroed as the buffer grows.
using DecodedBytes = Bytes;

enum class DecodeStatus {
    Ok,
    Truncated,            // the input ended before the end marker
    DistanceBeforeStart,  // a match reaches before the first output byte
    RepeatBeforeOutput,   // a repeat token with no byte to repeat
    OutputTooLarge,       // the output would pass the limit
    OverwritesStream,     // in place: a token would write over a stream byte not yet read
    StreamOutsideBuffer,  // in place: the stream is longer than the buffer meant to hold it
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::Ok;
    std::int32_t sizeBytes = 0;  // output size when status is Ok
};

// How often decode() and decodeInto() tell a progress sink how far they are: after the token that
// passes each further step of the stream read (between tokens, so the fast path is not slowed),
// then once more with the whole stream when it decoded. A stream no larger than a step hears only
// that last call; a damaged one hears no last call.
inline constexpr std::int64_t progressStepBytes = 1 << 20;

class StreamDecoder {
public:
    // Expands the stream in one pass into output (resized to the result), growing it as needed.
    // OutputTooLarge means only that the output would pass outputLimit. progress, when given,
    // hears the stream bytes read of the whole stream's (see progressStepBytes).
    [[nodiscard]] static DecodeResult decode(std::span<const std::uint8_t> input, std::int32_t outputLimit,
                                             DecodedBytes& output, const ProgressSink& progress = {});

    // Validates the whole stream and returns its output size, writing nothing.
    [[nodiscard]] static DecodeResult measure(std::span<const std::uint8_t> input, std::int32_t outputLimit);

    // Expands a stream that measure() accepted; output.size() must be the size it returned.
    static void decodeInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                           const ProgressSink& progress = {});

    // measure() that also fills stats (see crunch.h), in the same single pass. stats is
    // complete only when the status is Ok.
    [[nodiscard]] static DecodeResult analyse(std::span<const std::uint8_t> input, std::int32_t outputLimit,
                                              StreamStats& stats);

    // Decodes the stream held in the last streamBytes bytes of buffer into the start of buffer.
    // The output fits when buffer.size() is at least its size plus the stream's in-place gap;
    // a smaller buffer ends in OverwritesStream at the first token that would write over a stream
    // byte not yet read (or StreamOutsideBuffer when streamBytes > buffer.size()), before that
    // token writes. Every status of measure() is reported as there. On any status but Ok the
    // buffer's contents are unspecified: the bytes before the failing token were written.
    [[nodiscard]] static DecodeResult decodeInPlace(std::span<std::uint8_t> buffer, std::size_t streamBytes);
};

} // namespace crunch
