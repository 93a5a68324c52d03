// loaded_file - reads a whole regular file into memory.
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <span>
#include <string>

namespace crunch {

enum class LoadStatus {
    Ok,
    CannotOpen,   // missing, unreadable, or not a regular file (directory, FIFO, device)
    TooLarge,     // larger than the int32 size limit; nothing was read
    ReadError,    // fewer bytes arrived than the file holds
    OutOfMemory,  // the buffer could not be allocated
};

// Size of an open input stream in bytes, leaving its read position where it was; -1 when the
// stream is in a failed state or cannot seek. Wider than int32 so that oversized files show.
[[nodiscard]] std::int64_t fileSize(std::ifstream& stream);

class LoadedFile {
public:
    // Fills data and size with the whole file. On any failure the previous contents stay and
    // nothing is kept allocated. Never blocks on FIFOs or devices: only regular files are opened.
    // The name "-" is standard input, read to its end (readAll).
    [[nodiscard]] LoadStatus load(const std::string& path);

    // Fills data and size with everything from's reads give up to its end: TooLarge as soon as
    // there is more than limitBytes (the rest is left unread), ReadError when a read fails. On
    // any failure the previous contents stay.
    [[nodiscard]] LoadStatus readAll(std::FILE* from, std::int64_t limitBytes);

    // The fixed console text for a failed load.
    [[nodiscard]] static const char* messageFor(LoadStatus status);

    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data.get(), static_cast<std::size_t>(size)}; }
    void release();

    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t size = 0;
};

} // namespace crunch
