// decruncher - expands one crunched file into a named output file.
#pragma once

#include "loaded_file.h"
#include "output_file.h"
#include "stream_decoder.h"

#include <cstdint>
#include <vector>
#include <string>

namespace crunch {

class Decruncher {
public:
    // Loads inputPath, decodes it whole, and only then creates outputPath and writes it.
    // Returns the process exit status: 0 when the output was written completely, 1 otherwise
    // (after printing one message). A damaged stream leaves no output file; a failed write
    // removes the incomplete output when it is a regular file.
    [[nodiscard]] int decrunch(const std::string& inputPath, const std::string& outputPath);

    // Loads the crunched file, printing the message of a failure.
    [[nodiscard]] std::int32_t load(const std::string& path);

private:
    // Decodes the loaded stream into output; false when the stream is damaged.
    [[nodiscard]] bool expand();

    OutputFile stream;
    LoadedFile input;
    DecodedBytes output;
};

} // namespace crunch
