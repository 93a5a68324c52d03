// output_file - a binary output file whose write errors are noticed and whose remains can be removed.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace crunch {

class OutputFile {
public:
    OutputFile() = default;
    // An output still open here was abandoned half written (an exception unwound past it), so
    // it is incomplete and goes the way of discard().
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates or truncates path. False when it cannot be opened.
    [[nodiscard]] bool open(const std::string& path);
    void write(const std::uint8_t* bytes, std::size_t count);
    // Flushes and closes; true only when every write and the close succeeded.
    [[nodiscard]] bool close();
    // Removes what was written when it is a regular file. Devices, FIFOs, links and anything
    // else are left alone: writing to /dev/null must not delete it.
    void discard();

private:
    std::ofstream stream;
    std::string path;
};

} // namespace crunch
