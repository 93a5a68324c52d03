// decruncher - expands one crunched file into a named output file.
// SPDX-License-Identifier: Zlib
#pragma once

#include "loaded_file.h"
#include "output_file.h"

#include <string>

namespace crunch {

class Decruncher {
public:
    // Loads inputPath, decodes it whole, and only then creates outputPath and writes it.
    // Returns the process exit status: 0 when the output was written completely, 1 otherwise
    // (after printing one message). A damaged stream leaves no output file; a failed write
    // leaves no new file either (an existing output stays as it was).
    [[nodiscard]] int decrunch(const std::string& inputPath, const std::string& outputPath);

private:
    // Loads the crunched file, printing the message of a failure.
    [[nodiscard]] bool load(const std::string& path);

    OutputFile stream;
    LoadedFile input;
};

} // namespace crunch
