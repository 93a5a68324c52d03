// crunch - crunches bytes into the compact .pck stream format and decodes such streams again.
// SPDX-License-Identifier: Zlib
//
// The whole public interface of the crunch library. A stream is the complete contents of a .pck
// file: tokens and end marker, no header (docs/FORMAT.md). Everything works in memory; nothing
// here reads or writes files, prints or ends the program. Every operation reports its outcome as
// a Status; running out of memory is one of them, never an exception.
//
//     crunch::Bytes stream;
//     if (crunch::crunch(input, stream).status == crunch::Status::Ok) { ... write stream ... }
//     crunch::Bytes output;
//     if (crunch::decode(stream, output) != crunch::Status::Ok) { ... damaged ... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace crunch {

// An allocator whose value-initialisation of bytes leaves them as they are: a buffer sized ahead
// of its contents is then not zeroed, and the pages it never reaches are never touched. Every
// function here writes each byte it keeps before anything reads it.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <typename U>
    explicit UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The bytes of a stream or of a decoded output: a std::vector whose growth does not zero.
using Bytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

// Receives a stream piece by piece, in order, as it is made.
using ByteSink = std::function<void(std::span<const std::uint8_t> piece)>;

// Told now and then, on the crunching thread, how much of crunch()'s work is done: done of total
// steps (steps of work, not bytes; total stays the same through one call, done grows to it and
// ends there). Calls come a few hundred times a second at most on large inputs, not at all on
// small ones before the last.
// decode() tells a sink of the same kind how much of the stream it has read.
using ProgressSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

enum class Status {
    Ok,
    Truncated,            // decode: the stream ends before its end marker
    DistanceBeforeStart,  // decode: a match reaches before the first output byte
    RepeatBeforeOutput,   // decode: a repeat comes before any output byte
    OutputTooLarge,       // decode: the output would pass the limit
    InputTooLarge,        // crunch: the input is longer than maxInputBytes
    OutOfMemory,          // a buffer could not be allocated; the output is left empty
    OverwritesStream,     // decodeInPlace: a token would write over a stream byte not yet read,
                          // so the buffer is smaller than the output plus the in-place gap
    StreamOutsideBuffer,  // decodeInPlace: the stream is longer than the buffer said to hold it
};

// Whether a decode status means the stream itself is damaged (as opposed to Ok or OutOfMemory).
[[nodiscard]] constexpr bool isDamaged(Status status)
{
    return status == Status::Truncated || status == Status::DistanceBeforeStart ||
           status == Status::RepeatBeforeOutput || status == Status::OutputTooLarge;
}

// A short English description of status, for messages and logs.
[[nodiscard]] const char* describe(Status status);

// The largest input crunch() takes, and the largest output decode() gives: 2^31 - 1 bytes.
inline constexpr std::size_t maxInputBytes = 2147483647;
inline constexpr std::size_t maxOutputBytes = 2147483647;

enum class Mode {
    Lookahead,  // an exhaustive search over the next eight tokens: the default, fast
    Optimal,    // the smallest stream the format allows, at about the same speed, more memory
};

struct CrunchResult {
    Status status = Status::Ok;  // Ok, InputTooLarge or OutOfMemory
    // The bits of the tokens, without the end marker's 26 and the padding of the last flag byte.
    std::int64_t tokenBits = 0;
};

// Crunches input into stream, replacing what stream held. The same input and mode always give
// the same stream; Lookahead gives the stream this project has always written. Needs about five
// bytes of memory per input byte besides the input and the stream. On failure stream is empty.
[[nodiscard]] CrunchResult crunch(std::span<const std::uint8_t> input, Bytes& stream, Mode mode = Mode::Lookahead);

// The same stream, handed to sink as it is made (pieces of 64 KiB or more, the last one smaller),
// so that it is never held whole. A failure can come after some pieces were handed over: the
// stream is then incomplete and the caller drops what it received.
// progress, when given, hears how far the work has come.
[[nodiscard]] CrunchResult crunch(std::span<const std::uint8_t> input, const ByteSink& sink,
                                  Mode mode = Mode::Lookahead, const ProgressSink& progress = {});

// Decodes stream into output, replacing what output held. Checks the stream as it goes: never
// reads outside stream, never writes outside output, refuses a stream whose output would pass
// outputLimit (at most maxOutputBytes) before allocating that much, and ignores bytes after the
// end marker. On any status but Ok, output is empty.
// progress, when given, hears on the decoding thread how much of the stream is read: done of total
// stream bytes, done growing, told between tokens after each further MiB read and then, when the
// stream decoded, once with done equal to total (a stream of a MiB or less hears only that call).
[[nodiscard]] Status decode(std::span<const std::uint8_t> stream, Bytes& output,
                            std::size_t outputLimit = maxOutputBytes, const ProgressSink& progress = {});

// What one pass over a stream tells about it (analyse()).
//
// The in-place gap serves decoding where the output buffer is the only memory: the stream is
// loaded at the end of a buffer of outputBytes + inPlaceGap bytes and decoded forward into the
// buffer's start, so that the stream's end lies inPlaceGap bytes past the output's end. It is the
// least such figure, exactly: the decoder takes a flag byte when the first of its bits is needed
// and a data byte when its token needs it, all of a token's bytes before the token writes, and
// with lead = the most that w + 1 exceeds the stream bytes read by the time output byte w is
// written (0 at least: before anything happens),
//     inPlaceGap = max(0, lead - (outputBytes - streamBytes)).
// The buffer then also holds the whole stream (outputBytes + inPlaceGap >= streamBytes).
struct StreamStats {
    std::int64_t streamBytes = 0;  // the whole stream, bytes after the end marker included
    std::int64_t outputBytes = 0;  // what it decodes to
    std::int64_t literals = 0;
    std::int64_t matches = 0;      // tokens with a non-zero offset byte (either form)
    std::int64_t repeats = 0;      // tokens with offset byte 0; the end marker is not one
    std::int64_t inPlaceGap = 0;
};

// Checks stream as decode() does, writing nothing, and fills stats in the same single pass.
// Returns decode()'s status for the stream; stats is complete only when it is Ok.
[[nodiscard]] Status analyse(std::span<const std::uint8_t> stream, StreamStats& stats,
                             std::size_t outputLimit = maxOutputBytes);

struct InPlaceResult {
    Status status = Status::Ok;
    std::size_t outputBytes = 0;  // when Ok: the output, in the first outputBytes of the buffer
};

// Decodes the stream that fills the last streamBytes bytes of buffer into the start of buffer,
// as a small machine would: give it a buffer of the output's size plus the stream's in-place gap
// (StreamStats) or more. Checked as decode() is, and before each token writes, that it writes
// over no stream byte still unread: with a smaller buffer it stops there with OverwritesStream
// rather than return wrong data. On any status but Ok, the buffer's contents are unspecified.
[[nodiscard]] InPlaceResult decodeInPlace(std::span<std::uint8_t> buffer, std::size_t streamBytes);

// The library's version, as "MAJOR.MINOR.PATCH".
[[nodiscard]] const char* version();

} // namespace crunch
