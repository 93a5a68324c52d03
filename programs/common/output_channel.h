// output_channel - where a program's output goes: a named file, complete or absent, or standard output.
// SPDX-License-Identifier: Zlib
#pragma once

#include "output_file.h"
#include "standard_stream.h"

#include <cstdint>
#include <string>

namespace crunch {

class OutputChannel {
public:
    // Prepares name for writing (output_file.h), or standard output for "-". False when the file
    // cannot be written; nothing has changed then.
    [[nodiscard]] bool open(const std::string& name);
    // A failed write is remembered and reported by close().
    void write(const std::uint8_t* bytes, std::size_t count);
    // Finishes the output as OutputFile::close does. Standard output is flushed and checked with
    // an empty name, since it cannot be read back; a refusal cannot take back what it received.
    [[nodiscard]] CloseOutcome close(const OutputCheck& check);
    [[nodiscard]] bool close();
    // Abandons a file as OutputFile::discard does; standard output keeps what it received.
    void discard();

    [[nodiscard]] bool isStandardOutput() const { return standardOutput; }

private:
    OutputFile file;
    bool standardOutput = false;
    bool writeFailed = false;
};

} // namespace crunch
