// utf8_path - file names held as UTF-8 strings, converted to and from the system's own paths.
// SPDX-License-Identifier: Zlib
//
// The programs keep every name as the bytes of a std::string. On POSIX systems those bytes are
// the name itself, whatever they are. Windows names are UTF-16, and a std::string given to
// std::filesystem::path there is read in the ANSI code page, which cannot hold most names; so on
// Windows the strings are UTF-8 and converted explicitly (the programs take their arguments in
// UTF-16 and turn them into UTF-8 first).
#pragma once

#include <filesystem>
#include <string>

namespace crunch {

// The path named by the UTF-8 (POSIX: any) bytes of name.
[[nodiscard]] inline std::filesystem::path pathFromUtf8(const std::string& name)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return std::filesystem::path(name);
#endif
}

// The UTF-8 (POSIX: native) bytes of path.
[[nodiscard]] inline std::string utf8FromPath(const std::filesystem::path& path)
{
#ifdef _WIN32
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.string();
#endif
}

} // namespace crunch
