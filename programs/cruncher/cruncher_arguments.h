// cruncher_arguments - what the cruncher's command line asks for: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"

#include <optional>
#include <string>
#include <vector>

namespace crunch {

enum class CruncherAction {
    Crunch,
    Help,
    Version,
    Misuse,  // options that cannot go together: the problem and the usage text, exit status 1
};

struct CruncherArguments {
    CruncherAction action = CruncherAction::Crunch;
    Mode mode = Mode::Lookahead;
    bool stats = false;                 // --stats: the stream's figures after each report
    bool verify = false;                // --verify: each stream read back, decoded and compared
    bool toStandardOutput = false;      // -c, --stdout
    std::optional<std::string> output;  // -o OUTPUT
    std::vector<std::string> files;     // in order; may be empty ("Nothing to compress!!")
    const char* problem = "";           // for Misuse: what is wrong, one line without its line end

    // Where the stream of file goes: "-" for standard output, else a file name.
    [[nodiscard]] std::string outputFor(const std::string& file) const;
    // Whether standard output carries a stream, so that every message must go elsewhere.
    [[nodiscard]] bool writesStandardOutput() const;
};

// Reads the arguments after the program's name. Options count only before the first file name:
// --optimal, --stats, --verify, -c/--stdout and -o OUTPUT (each once; given again it is the
// first file name), -h/--help and -V/--version (which end the reading at once), and -- (which
// makes every later argument a file name). The first argument that is none of these, such as
// -x or ./--optimal, is the first file. A file "-" is standard input, and its stream goes to
// standard output unless -o names a file. -o, -c and "-" take one file only, and -o excludes -c:
// otherwise, or when -o has no name after it, the action is Misuse and nothing is crunched.
[[nodiscard]] CruncherArguments parseCruncherArguments(const std::vector<std::string>& arguments);

// The text --help prints, and a misuse prints after its problem.
inline constexpr const char* cruncherUsage =
    "Usage: cruncher [OPTION]... FILE...\n"
    "Crunches each FILE into FILE.pck and reports its size.\n"
    "\n"
    "  --optimal      write the smallest stream the format allows\n"
    "  --stats        print the stream's size, tokens and in-place gap after each report\n"
    "  --verify       read each written stream back, decode it and compare it with FILE\n"
    "  -o OUTPUT      write the stream of the one FILE to OUTPUT instead of FILE.pck\n"
    "  -c, --stdout   write the stream of the one FILE to standard output\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and exit\n"
    "  --             end the options: every later argument is a file\n"
    "\n"
    "Options count only before the first file name. A FILE of - is standard input. When a stream\n"
    "goes to standard output, the report and every message go to standard error.\n";

} // namespace crunch
