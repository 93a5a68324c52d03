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
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace crunch {

// An allocator whose value-initialisation of bytes leaves them as they are: a decoder buffer
// sized ahead of its output is then not zeroed, and the pages it never reaches are never
// touched. The decoder writes every byte it keeps before reading it.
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

// The one-pass decoder's output.
using DecodedBytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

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
                                             DecodedBytes& output);

    // Validates the whole stream and returns its output size, writing nothing.
    [[nodiscard]] static DecodeResult measure(std::span<const std::uint8_t> input, std::int32_t outputLimit);

    // Expands a stream that measure() accepted; output.size() must be the size it returned.
    static void decodeInto(std::span<const std::uint8_t> input, std::span<std::uint8_t> output);
};

} // namespace crunch
