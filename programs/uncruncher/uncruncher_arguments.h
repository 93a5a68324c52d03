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
    bool stats = false;  // --stats: the stream's figures once the output is written
    std::string input;   // "-": standard input
    std::string output;  // "-": standard output, and every message goes to standard error

    // Whether standard output carries the data, so that every message must go elsewhere.
    [[nodiscard]] bool writesStandardOutput() const;
};

// Reads the arguments after the program's name. Options count only before the first file name:
// --stats (once; given again it is the input's name), -h/--help and -V/--version (which end the
// reading at once) and -- (which makes the later arguments file names). Any other argument, -x
// included, is a file name: the first is the input, the second the output, and those after them
// are ignored.
[[nodiscard]] UncruncherArguments parseUncruncherArguments(const std::vector<std::string>& arguments);

// The text --help prints.
inline constexpr const char* uncruncherHelp =
    "Usage: uncruncher [OPTION]... INPUT OUTPUT\n"
    "Expands the crunched stream in INPUT into OUTPUT.\n"
    "\n"
    "  --stats        print the stream's size, tokens and in-place gap\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "  --             end the options: the next two arguments are files\n"
    "\n"
    "Options count only before the first file name. An INPUT of - is standard input; an OUTPUT\n"
    "of - is standard output, and then every message goes to standard error.\n";

// The text printed when file names are missing, as the uncruncher has always printed it.
inline constexpr const char* uncruncherUsage = "Nothing to decompress!!\nUsage:\nuncruncher inputfile outputfile\n";

} // namespace crunch
