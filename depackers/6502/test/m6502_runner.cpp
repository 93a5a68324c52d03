// m6502_runner - runs a 6502 depacker inside sim65 on one stream and checks everything it touched
// SPDX-License-Identifier: Zlib
//
//   m6502_runner [options] HARNESS.bin ROUTINE.bin INPUT OUTPUT
//
// HARNESS.bin and ROUTINE.bin are ld65 outputs with their -Ln label files beside them (same name,
// .lbl). The routine must export depack, depack_src and depack_dst and be linked with
// `define = yes` on CODE and ZEROPAGE, so that the labels give where its code and zero page are.
//
// 64 KiB are filled with random bytes; the routine sits where it was linked, the stream ends just
// below the harness (or below --stream-end), the output starts at --dst. With --stream-end the
// output buffer is everything from --dst to the stream's end, and the stream sits at the end of
// it: decoding in place, where the output may write over stream bytes already read. After the
// call the runner checks:
//   - depack_src points one past the stream's end marker (bytes after it are not read) and
//     depack_dst lies between --dst and the stream (in place: the stream's end);
//   - no byte changed outside the output, the routine's zero page, the --stack bytes below S
//     (the return address included) and, with --self-modifying, the routine's own code;
//   - the routine took at most --cycles-per-byte cycles per input and output byte (plus 1000).
// It then writes the output to OUTPUT and prints the cycles spent from the JSR to the return:
//   cycles 123456 output 16384 input 8349
// Exit status 0 when every check holds, 1 when one fails (the reason goes to standard error, no
// OUTPUT is written), 2 for a usage error.

#include "label_file.h"
#include "sim65_machine.h"
#include "stream_end.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    std::uint16_t dst = 0x1000;
    std::optional<unsigned> streamEnd; // in place: the stream ends just below it
    unsigned stackBytes = 2;
    bool selfModifying = false;
    std::uint64_t cyclesPerByte = 100;
    unsigned seed = 1;
    std::string harness, routine, input, output;
};

struct Routine {
    std::vector<std::uint8_t> code;
    std::uint16_t codeStart = 0, entry = 0, srcPointer = 0, dstPointer = 0, zpStart = 0, zpBytes = 0;
};

[[nodiscard]] bool readFile(const std::string &path, std::vector<std::uint8_t> &bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string labelPath(const std::string &binPath)
{
    const auto dot = binPath.rfind('.');
    return (dot == std::string::npos ? binPath : binPath.substr(0, dot)) + ".lbl";
}

[[nodiscard]] bool fail(const std::string &message)
{
    std::cerr << "m6502_runner: " << message << "\n";
    return false;
}

[[nodiscard]] bool loadRoutine(const std::string &path, Routine &routine)
{
    LabelFile labels;
    if (!readFile(path, routine.code) || labels.load(labelPath(path)) != LabelFile::Status::ok)
        return fail("cannot read " + path + " and its .lbl file");
    const auto codeStart = labels.find("__CODE_LOAD__"), entry = labels.find("depack");
    const auto src = labels.find("depack_src"), dst = labels.find("depack_dst");
    const auto zp = labels.find("__ZEROPAGE_RUN__"), zpBytes = labels.find("__ZEROPAGE_SIZE__");
    if (!codeStart || !entry || !src || !dst || !zp || !zpBytes)
        return fail(path + ": the labels lack depack, depack_src, depack_dst or the segment bounds");
    routine.codeStart = *codeStart;
    routine.entry = *entry;
    routine.srcPointer = *src;
    routine.dstPointer = *dst;
    routine.zpStart = *zp;
    routine.zpBytes = *zpBytes;
    return true;
}

[[nodiscard]] bool loadHarness(const std::string &path, Sim65Machine::Harness &harness)
{
    LabelFile labels;
    if (!readFile(path, harness.program) || labels.load(labelPath(path)) != LabelFile::Status::ok)
        return fail("cannot read " + path + " and its .lbl file");
    const auto s = labels.find("harness_s"), p = labels.find("harness_p"), a = labels.find("harness_a");
    const auto x = labels.find("harness_x"), y = labels.find("harness_y"), call = labels.find("harness_call");
    const auto returnAt = labels.find("harness_return");
    if (!s || !p || !a || !x || !y || !call || !returnAt)
        return fail(path + ": the labels lack the harness patch points");
    harness.sAt = *s;
    harness.pAt = *p;
    harness.aAt = *a;
    harness.xAt = *x;
    harness.yAt = *y;
    harness.callAt = *call;
    harness.returnAt = *returnAt;
    return true;
}

[[nodiscard]] std::optional<Options> parseOptions(int argc, char **argv)
{
    Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--dst" && hasValue)
            options.dst = static_cast<std::uint16_t>(std::stoul(argv[++i], nullptr, 0));
        else if (word == "--stream-end" && hasValue)
            options.streamEnd = static_cast<unsigned>(std::stoul(argv[++i], nullptr, 0));
        else if (word == "--stack" && hasValue)
            options.stackBytes = static_cast<unsigned>(std::stoul(argv[++i]));
        else if (word == "--cycles-per-byte" && hasValue)
            options.cyclesPerByte = std::stoull(argv[++i]);
        else if (word == "--seed" && hasValue)
            options.seed = static_cast<unsigned>(std::stoul(argv[++i]));
        else if (word == "--self-modifying")
            options.selfModifying = true;
        else
            files.push_back(word);
    }
    if (files.size() != 4)
        return std::nullopt;
    options.harness = files[0];
    options.routine = files[1];
    options.input = files[2];
    options.output = files[3];
    return options;
}

std::uint16_t pointerAt(const std::array<std::uint8_t, 0x10000> &memory, std::uint16_t at)
{
    return static_cast<std::uint16_t>(memory[at] | memory[static_cast<std::uint16_t>(at + 1)] << 8);
}

// Every changed byte must lie in one of the areas the routine may write.
[[nodiscard]] bool onlyAllowedBytesChanged(const Sim65Machine &machine, const Options &options,
                                           const Routine &routine, std::uint8_t s, unsigned outputEnd)
{
    const auto &before = machine.memory;
    const auto &after = machine.after();
    for (unsigned at = 0; at < Sim65Machine::harnessStart; ++at) {
        if (before[at] == after[at])
            continue;
        const bool output = at >= options.dst && at < outputEnd;
        const bool zeroPage = at >= routine.zpStart && at < routine.zpStart + routine.zpBytes;
        const bool stack = at <= 0x100u + s && at + options.stackBytes > 0x100u + s;
        const bool code = options.selfModifying && at >= routine.codeStart &&
                          at < routine.codeStart + routine.code.size();
        if (!output && !zeroPage && !stack && !code) {
            char where[8];
            std::snprintf(where, sizeof where, "$%04X", at);
            return fail(std::string("the routine wrote ") + where + ", outside its output, zero page and stack");
        }
    }
    return true;
}

[[nodiscard]] bool runOnce(const Options &options)
{
    Sim65Machine::Harness harness;
    Routine routine;
    std::vector<std::uint8_t> stream;
    if (!loadHarness(options.harness, harness) || !loadRoutine(options.routine, routine))
        return false;
    if (!readFile(options.input, stream))
        return fail("cannot read " + options.input);

    // In place the stream may begin right at --dst; otherwise the output needs room below it.
    const unsigned streamStop = options.streamEnd.value_or(Sim65Machine::harnessStart);
    const unsigned streamStart = streamStop - static_cast<unsigned>(stream.size());
    const unsigned outputEnd = options.streamEnd ? streamStop : streamStart;
    const unsigned codeEnd = routine.codeStart + static_cast<unsigned>(routine.code.size());
    const unsigned lowestStreamStart = options.streamEnd ? options.dst : options.dst + 1u;
    if (stream.size() >= streamStop || streamStop > Sim65Machine::harnessStart || streamStart < lowestStreamStart ||
        (codeEnd > options.dst && routine.codeStart < streamStop) || routine.codeStart < 0x200)
        return fail("the routine, the output from --dst and the stream do not fit apart in memory");

    Sim65Machine machine;
    std::mt19937 random(options.seed);
    for (auto &byte : machine.memory)
        byte = static_cast<std::uint8_t>(random());
    std::copy(routine.code.begin(), routine.code.end(), machine.memory.begin() + routine.codeStart);
    std::copy(stream.begin(), stream.end(), machine.memory.begin() + streamStart);
    machine.memory[routine.srcPointer] = static_cast<std::uint8_t>(streamStart & 0xFF);
    machine.memory[routine.srcPointer + 1] = static_cast<std::uint8_t>(streamStart >> 8);
    machine.memory[routine.dstPointer] = static_cast<std::uint8_t>(options.dst & 0xFF);
    machine.memory[routine.dstPointer + 1] = static_cast<std::uint8_t>(options.dst >> 8);

    Sim65Machine::CallState call;
    call.s = static_cast<std::uint8_t>(0x80 + random() % 0x80);
    call.p = static_cast<std::uint8_t>(random() & ~0x08u); // any flags but decimal mode
    call.a = static_cast<std::uint8_t>(random());
    call.x = static_cast<std::uint8_t>(random());
    call.y = static_cast<std::uint8_t>(random());

    // The same program with the routine replaced by a bare RTS gives the harness's own cycles.
    // Limits for sim65 alone, generous enough for the harness whatever the placement; the routine's
    // own bound is checked afterwards, from what it wrote.
    const std::uint64_t bound = options.cyclesPerByte * (Sim65Machine::harnessStart - options.dst) + 1000;
    const std::string scratch = "m6502_runner." + std::to_string(getpid()) + ".sim";
    Sim65Machine baseline = machine;
    call.entry = harness.returnAt;
    const auto baselineStatus = baseline.run(harness, call, bound * 2, scratch);
    call.entry = routine.entry;
    const auto status = machine.run(harness, call, bound * 2 + 100000, scratch);
    std::remove(scratch.c_str());
    if (baselineStatus != Sim65Machine::Status::ok || status != Sim65Machine::Status::ok)
        return fail("sim65 did not run the program to its end (missing, or the routine ran away)");

    const std::uint64_t cycles = machine.cycles() - baseline.cycles() + 12; // JSR and RTS included
    const auto &after = machine.after();
    const unsigned srcEnd = pointerAt(after, routine.srcPointer), dstEnd = pointerAt(after, routine.dstPointer);
    const auto length = streamEnd(stream);
    if (!length)
        return fail("the input ends before the stream's end marker");
    if (srcEnd != streamStart + *length)
        return fail("depack_src does not point one past the stream: " + std::to_string(srcEnd) + " instead of " +
                    std::to_string(streamStart + *length));
    if (dstEnd < options.dst || dstEnd > outputEnd)
        return fail("depack_dst points outside the output area: " + std::to_string(dstEnd));
    if (!onlyAllowedBytesChanged(machine, options, routine, call.s, dstEnd))
        return false;
    const std::uint64_t allowed = options.cyclesPerByte * (dstEnd - options.dst + stream.size()) + 1000;
    if (cycles > allowed)
        return fail("the routine took " + std::to_string(cycles) + " cycles, more than " + std::to_string(allowed));

    std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(after.data() + options.dst), dstEnd - options.dst);
    if (!out)
        return fail("cannot write " + options.output);
    std::cout << "cycles " << cycles << " output " << dstEnd - options.dst << " input " << stream.size() << "\n";
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: m6502_runner [--dst ADDRESS] [--stream-end ADDRESS] [--stack BYTES] [--self-modifying] "
                     "[--cycles-per-byte N] [--seed N] HARNESS.bin ROUTINE.bin INPUT OUTPUT\n";
        return 2;
    }
    return runOnce(*options) ? 0 : 1;
}
