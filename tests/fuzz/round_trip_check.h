// round_trip_check - what the round-trip fuzz targets require of every input they crunch.
// SPDX-License-Identifier: Zlib
//
// The input goes through the library's crunch(), which the cruncher program calls too, in every
// mode. The stream must expand to exactly the input, its size must be the search's cost plus the
// end marker rounded up to whole bytes (so the cost the search assigns is the cost the writer
// pays), and crunching the same bytes again must give the same stream. Any failure aborts, which
// libFuzzer reports as a crash.
#pragma once

#include "crunch/crunch.h"
#include "stream_decoder.h"
#include "stream_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace crunch::fuzz {

inline void require(bool holds)
{
    if (!holds) {
        std::abort();
    }
}

struct Crunched {
    std::vector<std::uint8_t> stream;
    std::int64_t tokenBits = 0;
};

inline Crunched crunchInMemory(Mode mode, std::span<const std::uint8_t> input)
{
    Bytes stream;
    const CrunchResult result = crunch::crunch(input, stream, mode);
    require(result.status == Status::Ok);
    return {{stream.begin(), stream.end()}, result.tokenBits};
}

inline void checkRoundTrip(Mode mode, std::span<const std::uint8_t> input)
{
    const Crunched first = crunchInMemory(mode, input);
    const std::int64_t streamBits = first.tokenBits + endMarkerCostBits;
    require(static_cast<std::int64_t>(first.stream.size()) == (streamBits + 7) / 8);

    const auto inputSize = static_cast<std::int32_t>(input.size());
    const DecodeResult measured = StreamDecoder::measure(first.stream, inputSize);
    require(measured.status == DecodeStatus::Ok && measured.sizeBytes == inputSize);
    std::vector<std::uint8_t> expanded(input.size());
    StreamDecoder::decodeInto(first.stream, expanded);
    require(std::equal(expanded.begin(), expanded.end(), input.begin(), input.end()));

    require(crunchInMemory(mode, input).stream == first.stream);
}

// Every crunching mode, each of whose streams must round-trip.
inline void checkEveryMode(std::span<const std::uint8_t> input)
{
    for (const Mode mode : {Mode::Lookahead, Mode::Optimal}) {
        checkRoundTrip(mode, input);
    }
}

} // namespace crunch::fuzz
