// common_option - the options both programs take before their file names: help, version, end of options.
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Where the options before the file names ended.
struct OptionsEnd {
    CommonOption stop = CommonOption::None;  // Help or Version when one of them ended the reading
    std::vector<std::string>::const_iterator files;  // the first file name, past a --
};

// Reads the options before the first file name as both programs do: -h/--help and -V/--version
// end the reading at once, -- makes every later argument a file name, and takeOwn(next, end)
// reads one option of the program's own at next (stepping next onto the last argument it takes,
// such as an option's value) and returns false when next is none, which makes it the first file.
template <typename TakeOwn>
[[nodiscard]] OptionsEnd readOptions(const std::vector<std::string>& arguments, TakeOwn takeOwn)
{
    auto next = arguments.begin();
    for (; next != arguments.end(); ++next) {
        const CommonOption common = commonOption(*next);
        if (common == CommonOption::Help || common == CommonOption::Version) {
            return {common, next};
        }
        if (common == CommonOption::EndOfOptions) {
            return {CommonOption::None, next + 1};
        }
        if (!takeOwn(next, arguments.end())) {
            break;
        }
    }
    return {CommonOption::None, next};
}

} // namespace crunch
