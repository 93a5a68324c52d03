// common_option - the options both programs take before their file names: help, version, end of options.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string_view>

namespace crunch {

enum class CommonOption {
    None,          // not one of these: another option of the program, or a file name
    Help,          // -h, --help: print the usage text to standard output and exit with 0
    Version,       // -V, --version: print the program's name and version and exit with 0
    EndOfOptions,  // --: every argument after it is a file name
};

[[nodiscard]] constexpr CommonOption commonOption(std::string_view argument)
{
    if (argument == "-h" || argument == "--help") {
        return CommonOption::Help;
    }
    if (argument == "-V" || argument == "--version") {
        return CommonOption::Version;
    }
    if (argument == "--") {
        return CommonOption::EndOfOptions;
    }
    return CommonOption::None;
}

} // namespace crunch
