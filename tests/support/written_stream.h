// written_stream - runs the production CrunchWriter into a temporary file and returns the bytes.
#pragma once

#include "crunch_writer.h"
#include "current_process.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace crunch::testing {

// A temporary file name not used before in this process.
inline std::filesystem::path freshStreamPath()
{
    static int serial = 0;
    return std::filesystem::temp_directory_path() /
           ("crunch-writer-" + std::to_string(currentProcessId()) + "-" + std::to_string(serial++) + ".pck");
}

// Opens a writer on a fresh temporary file, lets write() emit tokens, finishes the stream and
// returns the whole file. An empty result means open or finish failed.
template <typename Write>
std::vector<std::uint8_t> writtenStream(Write&& write)
{
    const std::filesystem::path path = freshStreamPath();
    CrunchWriter writer;
    if (writer.open(path.string()) != 0) {
        return {};
    }
    write(writer);
    const bool finished = writer.finish();
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(path);
    return finished ? bytes : std::vector<std::uint8_t>{};
}

} // namespace crunch::testing
