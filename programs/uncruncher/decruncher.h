// decruncher - expands one crunched file into a named output file or standard output.
// SPDX-License-Identifier: Zlib
#pragma once

#include "loaded_file.h"
#include "output_channel.h"
#include "progress_display.h"

#include "crunch/crunch.h"

#include <ostream>
#include <string>

namespace crunch {

class Decruncher {
public:
    // messages receives every message: standard output, or standard error when the data goes
    // to standard output. With stats, the stream's figures are printed once the output is written.
    // With showProgress (standard error is a terminal), a long run shows its progress there.
    Decruncher(bool printStats, bool showProgress, std::ostream& messageStream)
        : stats(printStats), progress(showProgress), messages(messageStream)
    {
    }

    // Loads inputPath ("-": standard input), decodes it whole, and only then creates outputPath
    // ("-": standard output) and writes it. Returns the process exit status: 0 when the output
    // was written completely, 1 otherwise (after printing one message). A damaged stream leaves
    // no output file; a failed write leaves no new file either (an existing output stays as it
    // was).
    [[nodiscard]] int decrunch(const std::string& inputPath, const std::string& outputPath);

private:
    // Loads the crunched file, printing the message of a failure.
    [[nodiscard]] bool load(const std::string& path);
    // Writes output to the open stream, in pieces when the display is on, telling it how far the
    // writing is.
    void writeAll(const Bytes& output, ProgressDisplay& display);

    OutputChannel stream;
    LoadedFile input;
    bool stats;
    bool progress;
    std::ostream& messages;
};

} // namespace crunch
