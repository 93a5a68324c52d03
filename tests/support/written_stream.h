// written_stream - runs the production CrunchWriter in memory and returns the whole stream.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch_writer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace crunch::testing {

// Lets write() emit tokens into a fresh writer, finishes the stream and returns it.
template <typename Write>
std::vector<std::uint8_t> writtenStream(Write&& write)
{
    std::vector<std::uint8_t> stream;
    CrunchWriter writer([&stream](std::span<const std::uint8_t> piece) {
        stream.insert(stream.end(), piece.begin(), piece.end());
    });
    write(writer);
    writer.finish();
    return stream;
}

} // namespace crunch::testing
