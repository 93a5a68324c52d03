// uncruncher_arguments - what the uncruncher's command line asks for: uncruncher [OPTION]... INPUT OUTPUT
// SPDX-License-Identifier: Zlib
#pragma once

#include <string>
#include <vector>

namespace crunch {

enum class UncruncherAction {
    Expand,
    Help,
    Version,
    Usage,  // fewer than two file names: the short usage text, exit status 1
};

struct UncruncherArguments {
    UncruncherAction action = UncruncherAction::Expand;
    std::string input;
    std::string output;
};

// Reads the arguments after the program's name. Options count only before the first file name:
// -h/--help and -V/--version (which end the reading at once) and -- (which makes the later
// arguments file names). Any other argument, -x included, is a file name: the first is the
// input, the second the output, and those after them are ignored.
[[nodiscard]] UncruncherArguments parseUncruncherArguments(const std::vector<std::string>& arguments);

// The text --help prints.
inline constexpr const char* uncruncherHelp =
    "Usage: uncruncher INPUT OUTPUT\n"
    "Expands the crunched stream in INPUT into OUTPUT.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "  --             end the options: the next two arguments are files\n"
    "\n"
    "Options count only before the first file name.\n";

// The text printed when file names are missing, as the uncruncher has always printed it.
inline constexpr const char* uncruncherUsage = "Nothing to decompress!!\nUsage:\nuncruncher inputfile outputfile\n";

} // namespace crunch
