// output_file - a binary output file that is complete under its name or not there at all.
// SPDX-License-Identifier: Zlib
//
// A regular file (new, or existing and about to be replaced) is written under a temporary name
// beside it (output_target.h) and renamed over the final name only once every byte is written
// and the file is closed, so the final name always holds either the old file, untouched, or
// the whole new one. A failure, or an interruption by SIGINT, SIGTERM or SIGHUP once the
// program has installed interrupt_cleanup.h, removes the temporary file; SIGKILL can leave
// only the temporary name. The new file gets the permission bits of the one it replaces (or
// the defaults of a new file), and an output that is a symbolic link stays one: the file it
// names is replaced. Devices, FIFOs and the like are opened and written as they are.
#pragma once

#include "native_file.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace crunch {

enum class CloseOutcome {
    Done,     // the file is complete under its name
    Failed,   // a write, the close or the rename failed; no new file is left
    Refused,  // the check refused the complete file; no new file is left
};

// Looks at a complete output before it is put in place, by the name it can be read under (empty
// for an output written in place, such as a device, which cannot be read back); false refuses it.
using OutputCheck = std::function<bool(const std::filesystem::path& written)>;

class OutputFile {
public:
    OutputFile() = default;
    // An output still open here was abandoned half written (an exception unwound past it), so
    // it goes the way of discard().
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Prepares to write path. False when it cannot be written: a missing or read-only folder, an
    // existing file this user may not write, a directory, ...; nothing has changed then.
    [[nodiscard]] bool open(const std::string& path);
    // A failed write is remembered and reported by close().
    void write(const std::uint8_t* bytes, std::size_t count);
    // Finishes the output: closes it and puts a replaced file in place. True only when every
    // write, the close and the rename succeeded; on false no new file is left under any name.
    [[nodiscard]] bool close();
    // close() with check run on the complete, closed file before it is put in place, so that a
    // refused file goes the way of a failed write: removed, an old file left as it was (a file
    // written in place, such as a device, stays as it is).
    [[nodiscard]] CloseOutcome close(const OutputCheck& check);
    // Abandons the output: removes the temporary file, leaving the old file as it was. An output
    // written in place (a device, a FIFO) is only closed: writing to /dev/null must not delete it.
    void discard();

private:
    [[nodiscard]] bool createTemporary(bool replacing);
    [[nodiscard]] bool moveIntoPlace();

    NativeFile file;
    std::filesystem::path finalPath;      // the name a replaced file ends up under
    std::filesystem::path temporaryPath;  // empty when written in place or already moved
    bool writeFailed = false;
};

} // namespace crunch
