// file_reader - the one way the tests read a whole file.
// SPDX-License-Identifier: Zlib
#include "file_reader.h"

#include <fstream>
#include <iterator>

namespace crunch::testing {

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace crunch::testing
