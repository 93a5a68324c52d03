// file_reader - the one way the tests read a whole file.
// SPDX-License-Identifier: Zlib
#pragma once

#include <filesystem>
#include <string>

namespace crunch::testing {

// Every byte of the file at path, as a string (empty when it cannot be read).
[[nodiscard]] std::string readFileBytes(const std::filesystem::path& path);

} // namespace crunch::testing
