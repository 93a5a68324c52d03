// native_file - the operating system's own calls for writing a file, for what std::ofstream cannot do.
// SPDX-License-Identifier: Zlib
//
// Replacing an output safely needs an exclusive create (a name that already exists, even as a
// dangling link, is never opened), the permission bits of the file being replaced set on the
// new one, and every write and the close checked. This is the only place that talks to the
// operating system about output files; native_file_posix.cpp implements it with POSIX calls,
// and another system supplies its own file with the same contract.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace crunch {

enum class CreateStatus {
    Created,
    NameTaken,  // something of that name exists already; it was not touched
    Failed,     // no file can be made there (missing or read-only folder, ...)
};

// A file open for writing, closed (errors ignored) when destroyed.
class NativeFile {
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    // Opens path for writing as an ordinary open does: follows links, creates a missing file
    // with the default permissions and truncates an existing one. False when it cannot.
    [[nodiscard]] bool openTruncating(const std::filesystem::path& path);
    // Creates path as a new empty file with the default permissions; never opens anything
    // that already exists.
    [[nodiscard]] CreateStatus createNew(const std::filesystem::path& path);
    // Gives the open file the permission bits of the existing file model and, where the user
    // may, its owner and group. Best effort: a file system without them is no error.
    void copyPermissionsFrom(const std::filesystem::path& model);

    // Writes all count bytes; false at the first failure (full disk, file-size limit, ...).
    [[nodiscard]] bool write(const std::uint8_t* bytes, std::size_t count);
    // True only when the close reported no error (some file systems report write errors here).
    [[nodiscard]] bool close();
    [[nodiscard]] bool isOpen() const { return descriptor >= 0; }

private:
    int descriptor = -1;
};

// Whether path names a device that the system provides by name alone, without any status to
// show for it (Windows: NUL, CON, COM1 and the like, in any folder and with any extension).
// Always false on POSIX systems, where devices are files with a type of their own.
[[nodiscard]] bool isNamedDevice(const std::filesystem::path& path);

// Whether the existing file at path may be opened for writing by this process (its permission
// bits, its file system), without opening it.
[[nodiscard]] bool mayWrite(const std::filesystem::path& path);

} // namespace crunch
