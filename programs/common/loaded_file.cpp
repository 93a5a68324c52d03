// loaded_file - reads a whole regular file into memory.
// SPDX-License-Identifier: Zlib
#include "loaded_file.h"

#include "console_messages.h"
#include "utf8_path.h"

#include <filesystem>
#include <limits>
#include <new>

namespace crunch {

std::int64_t fileSize(std::ifstream& stream)
{
    if (!stream) {
        return -1;
    }
    const auto here = stream.tellg();
    stream.seekg(0, std::ios::end);
    const auto end = stream.tellg();
    stream.seekg(here);
    if (!stream || end < 0) {
        return -1;
    }
    return static_cast<std::int64_t>(end);
}

LoadStatus LoadedFile::load(const std::string& path)
{
    // Opening a FIFO would block and a directory or device has no meaningful size, so only a
    // regular file (or a link to one) is opened at all.
    std::error_code error;
    const std::filesystem::path file = pathFromUtf8(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        return LoadStatus::CannotOpen;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return LoadStatus::CannotOpen;
    }
    const std::int64_t bytes = fileSize(stream);
    if (bytes < 0) {
        return LoadStatus::CannotOpen;
    }
    if (bytes > std::numeric_limits<std::int32_t>::max()) {
        return LoadStatus::TooLarge;
    }
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes)]);
    if (!buffer) {
        return LoadStatus::OutOfMemory;
    }
    stream.read(reinterpret_cast<char*>(buffer.get()), static_cast<std::streamsize>(bytes));
    if (stream.gcount() != bytes || stream.bad()) {
        return LoadStatus::ReadError;
    }
    data = std::move(buffer);
    size = static_cast<std::int32_t>(bytes);
    return LoadStatus::Ok;
}

const char* LoadedFile::messageFor(LoadStatus status)
{
    switch (status) {
    case LoadStatus::Ok:
        return "";
    case LoadStatus::CannotOpen:
        return "Unable to open file";
    case LoadStatus::TooLarge:
        return "File too large";
    case LoadStatus::ReadError:
        return "Unable to read file";
    case LoadStatus::OutOfMemory:
        return outOfMemoryMessage;
    }
    return "";
}

void LoadedFile::release()
{
    data.reset();
    size = 0;
}

} // namespace crunch
