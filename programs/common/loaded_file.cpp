// loaded_file - reads a whole regular file into memory.
// SPDX-License-Identifier: Zlib
#include "loaded_file.h"

#include "console_messages.h"
#include "standard_stream.h"
#include "utf8_path.h"

#include <algorithm>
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
    if (path == standardStreamName) {
        return readAll(stdin, std::numeric_limits<std::int32_t>::max());
    }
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

LoadStatus LoadedFile::readAll(std::FILE* from, std::int64_t limitBytes)
{
    // A pipe has no size to ask for: the buffer doubles as the bytes arrive, up to one byte past
    // the limit, which is enough to know the input is too large.
    constexpr std::size_t firstCapacity = 64 * 1024;
    const auto most = static_cast<std::size_t>(limitBytes) + 1;
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t filled = 0;
    for (;;) {
        if (filled == capacity) {
            const std::size_t grown = std::min(most, std::max(firstCapacity, capacity * 2));
            std::unique_ptr<std::uint8_t[]> larger(new (std::nothrow) std::uint8_t[grown]);
            if (!larger) {
                return LoadStatus::OutOfMemory;
            }
            std::copy_n(buffer.get(), filled, larger.get());
            buffer = std::move(larger);
            capacity = grown;
        }
        filled += std::fread(buffer.get() + filled, 1, capacity - filled, from);
        if (filled > static_cast<std::size_t>(limitBytes)) {
            return LoadStatus::TooLarge;
        }
        if (std::ferror(from) != 0) {
            return LoadStatus::ReadError;
        }
        if (std::feof(from) != 0) {
            break;
        }
    }
    data = std::move(buffer);
    size = static_cast<std::int32_t>(filled);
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
