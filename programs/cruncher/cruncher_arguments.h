// cruncher_arguments - what the cruncher's command line asks for: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"

#include <string>
#include <vector>

namespace crunch {

enum class CruncherAction { Crunch, Help, Version };

struct CruncherArguments {
    CruncherAction action = CruncherAction::Crunch;
    Mode mode = Mode::Lookahead;
    std::vector<std::string> files;  // in order; may be empty ("Nothing to compress!!")
};

// Reads the arguments after the program's name. Options count only before the first file name:
// --optimal (once; a second one is a file name), -h/--help and -V/--version (which end the
// reading at once), and -- (which makes every later argument a file name). The first argument
// that is none of these, such as -x, ./--optimal or an option given again, is the first file.
[[nodiscard]] CruncherArguments parseCruncherArguments(const std::vector<std::string>& arguments);

// The text --help prints.
inline constexpr const char* cruncherUsage =
    "Usage: cruncher [--optimal] FILE...\n"
    "Crunches each FILE into FILE.pck and reports its size.\n"
    "\n"
    "  --optimal      write the smallest stream the format allows\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "  --             end the options: every later argument is a file\n"
    "\n"
    "Options count only before the first file name.\n";

} // namespace crunch
