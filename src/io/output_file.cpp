// output_file - a binary output file whose write errors are noticed and whose remains can be removed.
#include "output_file.h"

#include <filesystem>

namespace crunch {

OutputFile::~OutputFile()
{
    if (stream.is_open()) {
        discard();
    }
}

bool OutputFile::open(const std::string& outputPath)
{
    path = outputPath;
    stream.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    return static_cast<bool>(stream);
}

void OutputFile::write(const std::uint8_t* bytes, std::size_t count)
{
    // A failed write sets the stream's error state, which persists, so close() can report it
    // later.
    stream.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

bool OutputFile::close()
{
    stream.flush();
    // Taken after the flush, so that errors in bytes still buffered until then count too.
    const bool written = static_cast<bool>(stream);
    stream.close();
    return written && !stream.fail();
}

void OutputFile::discard()
{
    if (stream.is_open()) {
        stream.close();
    }
    // The error_code overloads keep file system errors from throwing out of the destructor;
    // symlink_status examines a link itself, not its target.
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
        std::filesystem::remove(path, error);
    }
}

} // namespace crunch
