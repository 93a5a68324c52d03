// round_trip_fuzzer - arbitrary bytes crunched, expanded and compared with the original.
// SPDX-License-Identifier: Zlib
//
// Inputs up to 64 KiB, each checked in every mode as round_trip_check.h says.
#include "round_trip_check.h"

#include <cstdint>

namespace {
constexpr std::size_t maxInputBytes = 64 * 1024;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputBytes) {
        return 0;
    }
    crunch::fuzz::checkEveryMode({data, size});
    return 0;
}
