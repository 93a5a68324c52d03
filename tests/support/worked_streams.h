// worked_streams - the small worked examples of the format: inputs, their exact streams, reports.
// SPDX-License-Identifier: Zlib
//
// These are the streams docs/FORMAT.md works through by hand; every test that needs one takes it
// from here, so a stream is written down once.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace crunch::testing {

struct WorkedStream {
    std::string name;                 // also the input's file name in the tests
    std::string input;
    std::vector<std::uint8_t> stream;  // what the cruncher writes for input
    int reportedSize;                 // the report's "Crunched size": (58 + token bits) / 8 + 1

    [[nodiscard]] std::string streamText() const { return {stream.begin(), stream.end()}; }
};

inline const std::vector<WorkedStream>& workedStreams()
{
    static const std::vector<WorkedStream> streams = {
        {"empty", "", {0xFF, 0x00, 0xFF, 0x80}, 8},
        {"a", "a", {0x7F, 0x61, 0x00, 0xFF, 0xC0}, 9},
        {"abc", "abc", {0x1F, 0x61, 0x62, 0x63, 0x00, 0xFF, 0xF0}, 11},
        {"aaaa", "aaaa", {0x67, 0x61, 0x00, 0x00, 0xFF, 0xFC}, 10},
        {"abcabcabcabc", "abcabcabcabc", {0x1E, 0x61, 0x62, 0x63, 0x02, 0x1F, 0x00, 0xFF, 0xF0}, 13},
    };
    return streams;
}

// The worked stream of that name; the tests name only the ones above.
inline const WorkedStream& workedStream(const std::string& name)
{
    for (const WorkedStream& worked : workedStreams()) {
        if (worked.name == name) {
            return worked;
        }
    }
    throw std::out_of_range("no worked stream " + name);
}

} // namespace crunch::testing
