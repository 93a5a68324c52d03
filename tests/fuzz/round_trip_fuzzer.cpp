// round_trip_fuzzer - arbitrary bytes crunched, expanded and compared with the original.
// SPDX-License-Identifier: Zlib
//
// The input (up to 64 KiB) goes through the library's crunch(), which the cruncher program calls
// too. The stream must expand to exactly the input, its
// size must be the search's cost plus the end marker rounded up to whole bytes (so the cost the
// search assigns is the cost the writer pays), and crunching the same bytes again must give the
// same stream. Any failure aborts, which libFuzzer reports as a crash.
#include "crunch/crunch.h"
#include "stream_decoder.h"
#include "stream_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

constexpr std::size_t maxInputBytes = 64 * 1024;

// Every crunching mode whose streams must round-trip.
constexpr crunch::Mode fuzzedModes[] = {crunch::Mode::Lookahead, crunch::Mode::Optimal};

void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

struct Crunched {
    std::vector<std::uint8_t> stream;
    std::int64_t tokenBits = 0;
};

Crunched crunchInMemory(crunch::Mode mode, std::span<const std::uint8_t> input)
{
    crunch::Bytes stream;
    const crunch::CrunchResult result = crunch::crunch(input, stream, mode);
    require(result.status == crunch::Status::Ok);
    return {{stream.begin(), stream.end()}, result.tokenBits};
}

void checkRoundTrip(crunch::Mode mode, std::span<const std::uint8_t> input)
{
    const Crunched first = crunchInMemory(mode, input);
    const std::int64_t streamBits = first.tokenBits + crunch::endMarkerCostBits;
    require(static_cast<std::int64_t>(first.stream.size()) == (streamBits + 7) / 8);

    const auto inputSize = static_cast<std::int32_t>(input.size());
    const crunch::DecodeResult measured = crunch::StreamDecoder::measure(first.stream, inputSize);
    require(measured.status == crunch::DecodeStatus::Ok && measured.sizeBytes == inputSize);
    std::vector<std::uint8_t> expanded(input.size());
    crunch::StreamDecoder::decodeInto(first.stream, expanded);
    require(std::equal(expanded.begin(), expanded.end(), input.begin(), input.end()));

    require(crunchInMemory(mode, input).stream == first.stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputBytes) {
        return 0;
    }
    for (const crunch::Mode mode : fuzzedModes) {
        checkRoundTrip(mode, {data, size});
    }
    return 0;
}
