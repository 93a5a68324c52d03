// sim65_machine - one call of a 6502 routine inside sim65, with the whole memory before and after
// SPDX-License-Identifier: Zlib
#include "sim65_machine.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t headerBytes = 12;
constexpr std::uint16_t loadAddress = 0x0200;
constexpr std::size_t pageBytes = 0x200; // zero page and stack page, saved by the harness

struct PipeCloser {
    void operator()(FILE *f) const { pclose(f); }
};

} // namespace

Sim65Machine::Status Sim65Machine::run(const Harness &harness, const CallState &call, std::uint64_t maxCycles,
                                       const std::string &scratchPath)
{
    auto image = memory;
    // The harness code follows its header in the program; it is linked at harnessStart + pageBytes.
    std::copy(harness.program.begin() + headerBytes, harness.program.end(),
              image.begin() + harnessStart + pageBytes);
    // The INIT area holds what the harness copies into the zero page and the stack page.
    std::copy(memory.begin(), memory.begin() + pageBytes, image.begin() + harnessStart);
    image[harness.sAt] = call.s;
    image[harness.pAt] = call.p;
    image[harness.aAt] = call.a;
    image[harness.xAt] = call.x;
    image[harness.yAt] = call.y;
    image[harness.callAt] = static_cast<std::uint8_t>(call.entry & 0xFF);
    image[harness.callAt + 1] = static_cast<std::uint8_t>(call.entry >> 8);

    {
        std::ofstream out(scratchPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(harness.program.data()), headerBytes);
        out.write(reinterpret_cast<const char *>(image.data() + loadAddress), dumpEnd - loadAddress);
        if (!out)
            return Status::cannotWriteImage;
    }

    const std::string command = "sim65 -c -x " + std::to_string(maxCycles) + " '" + scratchPath + "' 2>/dev/null";
    std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    if (!pipe)
        return Status::cannotRun;
    std::vector<std::uint8_t> output;
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        output.insert(output.end(), buffer, buffer + got);
    pipe.reset();

    const std::size_t dumpBytes = pageBytes + (dumpEnd - loadAddress);
    if (output.size() < dumpBytes)
        return Status::noDump;
    after_ = image;
    std::copy(output.begin(), output.begin() + pageBytes, after_.begin());
    std::copy(output.begin() + pageBytes, output.begin() + dumpBytes, after_.begin() + loadAddress);
    const std::string_view tail(reinterpret_cast<const char *>(output.data() + dumpBytes), output.size() - dumpBytes);
    const auto digits = tail.find_first_of("0123456789");
    if (digits == std::string_view::npos || tail.find(" cycles", digits) == std::string_view::npos)
        return Status::noDump;
    cycles_ = std::stoull(std::string(tail.substr(digits)));
    return Status::ok;
}
