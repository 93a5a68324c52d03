// crunch - crunches bytes into the compact .pck stream format and decodes such streams again.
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

enum class Status {
    Ok,
    Truncated,            // decode: the stream ends before its end marker
    DistanceBeforeStart,  // decode: a match reaches before the first output byte
    RepeatBeforeOutput,   // decode: a repeat comes before any output byte
    OutputTooLarge,       // decode: the output would pass the limit
    InputTooLarge,        // crunch: the input is longer than maxInputBytes
    OutOfMemory,          // a buffer could not be allocated; the output is left empty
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
[[nodiscard]] CrunchResult crunch(std::span<const std::uint8_t> input, const ByteSink& sink,
                                  Mode mode = Mode::Lookahead);

// Decodes stream into output, replacing what output held. Checks the stream as it goes: never
// reads outside stream, never writes outside output, refuses a stream whose output would pass
// outputLimit (at most maxOutputBytes) before allocating that much, and ignores bytes after the
// end marker. On any status but Ok, output is empty.
[[nodiscard]] Status decode(std::span<const std::uint8_t> stream, Bytes& output,
                            std::size_t outputLimit = maxOutputBytes);

// The library's version, as "MAJOR.MINOR.PATCH".
[[nodiscard]] const char* version();

} // namespace crunch
