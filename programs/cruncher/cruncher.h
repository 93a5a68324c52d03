// cruncher - crunches one file at a time into its output and reports its size.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"
#include "cruncher_arguments.h"
#include "loaded_file.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>

namespace crunch {

struct CrunchOptions {
    Mode mode = Mode::Lookahead;
    bool stats = false;   // print the stream's figures after the report
    bool verify = false;  // read each stream back, decode it and compare it with the input
    bool progress = false;  // show a long crunch's progress on standard error, which is a terminal
};

class Cruncher {
public:
    // messages receives the report and every message: standard output, or standard error when
    // the streams go to standard output.
    Cruncher(const CrunchOptions& crunchOptions, std::ostream& messageStream)
        : options(crunchOptions), messages(messageStream)
    {
    }

    // Crunches inputPath ("-": standard input) into outputPath ("-": standard output) and prints
    // the report, then with --stats the stream's figures. Returns the exit status for this file:
    // 0 when it was crunched, 1 when the input could not be loaded (message printed), the output
    // could not be opened or is the input itself under another name (nothing printed), memory ran
    // out or writing failed (message printed; an existing output is left as it was), or with
    // --verify the stream read back does not decode to the input ("Verify failed"; no new file is
    // left, an existing output is left as it was).
    [[nodiscard]] int crunchFile(const std::string& inputPath, const std::string& outputPath);

    // A test seam: filter sees each stream read back for --verify before it is decoded, and may
    // change it as a failing disk would, so that a test can show the damage is caught.
    using ReadBackFilter = std::function<void(LoadedFile& readBack)>;
    void setReadBackFilter(ReadBackFilter filter) { readBackFilter = std::move(filter); }

private:
    // Loads the input, printing the message of a failure followed by a line end.
    [[nodiscard]] bool load(const std::string& path);
    // Whether the complete stream may stand: with --stats its figures are taken from what was
    // sent; with --verify the stream read back from written (or, when that is empty because the
    // output cannot be read back, the one sent) must decode to the input.
    [[nodiscard]] bool check(const std::filesystem::path& written, std::span<const std::uint8_t> sent);

    LoadedFile input;
    CrunchOptions options;
    std::ostream& messages;
    ReadBackFilter readBackFilter;
    StreamStats stats;
};

// Crunches every file of arguments in order into its output (arguments.outputFor), stopping at
// the first that fails, so that later files are not touched: the exit status, 0 or 1.
[[nodiscard]] int crunchFiles(Cruncher& cruncher, const CruncherArguments& arguments);

} // namespace crunch
