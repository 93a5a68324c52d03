// output_target - where an output's bytes go: the file behind its links, and whether it is replaced or written in place.
// SPDX-License-Identifier: Zlib
#pragma once

#include <filesystem>

namespace crunch {

enum class OutputKind {
    Absent,   // no file there yet: a new one is made
    Regular,  // an existing regular file: replaced whole, once the new contents are complete
    InPlace,  // a device, FIFO, directory or anything else: opened and written as it is
};

struct OutputTarget {
    OutputKind kind = OutputKind::InPlace;
    // The name to create or replace: the output's own name, or for a symbolic link the name at
    // the end of its chain of links, so that the link itself stays a link. For InPlace, the
    // output's name as given.
    std::filesystem::path file;
};

// Follows path through its symbolic links to the file they name. Names under /proc (such as
// /dev/stdout, a link to /proc/self/fd/1) are the process's own open files rather than places
// for a new file, so they, like anything whose links cannot be followed to the same file the
// system opens, are written in place, as are Windows' devices by name (NUL, CON, ...).
[[nodiscard]] OutputTarget findOutputTarget(const std::filesystem::path& path);

// The attempt-th name (0, 1, ...) to try for the temporary file that becomes file: beside it
// in the same folder, so that the final rename stays within one file system.
[[nodiscard]] std::filesystem::path temporaryName(const std::filesystem::path& file, int attempt);

} // namespace crunch
