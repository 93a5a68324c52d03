// z80_runner - decodes a .pck file with one of the Z80 depackers, running in the simulator.
// SPDX-License-Identifier: Zlib
//
//   z80_runner [--routine small|fast] INPUT OUTPUT
//
// Loads the routine (small unless named) at its first test origin and the stream at the top of
// the free memory, calls the routine with the output starting at $0100, and writes the bytes it
// produced to OUTPUT. Exit status 1, with a message on standard error and no OUTPUT written, when
// the routine is not there, INPUT cannot be read or does not fit, or the routine fails: it writes
// outside the free memory below the stream or outside its stated stack, reads outside its code,
// the stream and the output, runs past the T-state bound, does not return, or reads past the
// stream's end (leaving HL beyond it), as it would for a damaged or truncated stream.
#include "z80_depack_run.h"
#include "z80_machine.h"
#include "z80_routine.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace crunch::targets {

namespace {

constexpr std::uint16_t outputAt = 0x0100;
constexpr std::uint16_t stackTop = 0xDF00;
constexpr std::uint16_t returnAt = 0xDFF0;
constexpr std::uint16_t stackFloor = 0xDE00; // the stream ends below this

struct Arguments {
    std::string routine = "small";
    std::string input;
    std::string output;
};

bool parseArguments(int argc, char** argv, Arguments& arguments)
{
    int next = 1;
    if (next < argc && std::string(argv[next]) == "--routine") {
        if (next + 1 >= argc) {
            return false;
        }
        arguments.routine = argv[next + 1];
        next += 2;
    }
    if (argc - next != 2) {
        return false;
    }
    arguments.input = argv[next];
    arguments.output = argv[next + 1];
    return true;
}

int fail(const std::string& message)
{
    std::cerr << "z80_runner: " << message << "\n";
    return 1;
}

int decode(const Arguments& arguments)
{
    std::vector<std::string> problems;
    const std::vector<Z80Routine> routines = loadBuiltRoutines(problems);
    const Z80Routine* routine = findRoutine(routines, arguments.routine);
    if (routine == nullptr || routine->builds.empty()) {
        return fail("no Z80 routine named " + arguments.routine);
    }
    const RoutineBuild& build = routine->builds.front();

    std::ifstream file(arguments.input, std::ios::binary);
    if (!file) {
        return fail("cannot read " + arguments.input);
    }
    const std::vector<std::uint8_t> stream{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (stream.size() + outputAt >= stackFloor) {
        return fail(arguments.input + " does not fit in the simulator's memory");
    }
    const auto streamAt = static_cast<std::uint16_t>(stackFloor - stream.size());

    Z80Machine machine;
    machine.fillRandom(1);
    machine.load(streamAt, stream);
    machine.load(build.origin, build.code);
    Z80Registers in{};
    in.hl = streamAt;
    in.de = outputAt;
    in.sp = stackTop;
    const std::size_t room = streamAt - outputAt;
    const std::uint64_t bound = tStateBound(stream.size(), room);
    const CallResult call = machine.call(build.entry, in, returnAt, bound);
    if (call.status != CallStatus::Returned) {
        return fail("the routine did not return within " + std::to_string(bound) + " T-states");
    }
    const auto stackLow = static_cast<std::uint32_t>(stackTop - 2 - routine->contract.stackBytes);
    const std::uint32_t streamEnd = std::uint32_t{streamAt} + stream.size();
    const std::uint32_t de = call.registers.de;
    if (de < outputAt || de > streamAt) {
        return fail("the routine returned DE outside the output area");
    }
    if (call.registers.hl > streamEnd || call.registers.hl < streamAt) {
        return fail("the routine read past the end of the stream");
    }
    for (std::uint32_t address = 0; address < Z80Machine::memorySize; ++address) {
        const auto a = static_cast<std::uint16_t>(address);
        const bool inOutput = address >= outputAt && address < de;
        const bool inStack = address >= stackLow && address < stackTop;
        const bool inCode = address >= build.origin && address < build.origin + build.code.size();
        const bool inStream = address >= streamAt && address < streamEnd + routine->contract.readsPastEnd;
        if (machine.wasWritten(a) && !inOutput && !(inStack && address < stackTop - 2u)) {
            return fail("the routine wrote outside its output and stack");
        }
        if (machine.wasRead(a) && !inOutput && !inStack && !inCode && !inStream) {
            return fail("the routine read outside its code, stream, output and stack");
        }
    }
    std::ofstream out(arguments.output, std::ios::binary);
    const auto memory = machine.memory();
    out.write(reinterpret_cast<const char*>(memory.data() + outputAt),
              static_cast<std::streamsize>(de - outputAt));
    out.close();
    if (!out) {
        return fail("cannot write " + arguments.output);
    }
    return 0;
}

} // namespace

} // namespace crunch::targets

int main(int argc, char** argv)
{
    crunch::targets::Arguments arguments;
    if (!crunch::targets::parseArguments(argc, argv, arguments)) {
        std::cerr << "usage: z80_runner [--routine small|fast] INPUT OUTPUT\n";
        return 1;
    }
    return crunch::targets::decode(arguments);
}
