// fault_table_test - every bad input and fault a user can hand either program, one row each.
// SPDX-License-Identifier: Zlib
//
// Each row prepares its own scratch folder, runs one program (directly, under strace with an
// injected fault or signal, as an unprivileged user, with little address space or a file-size
// limit) and checks the exact exit status or ending signal, the exact text printed, the exact
// set of entries left in the folder, and that every entry the row made beforehand is still
// there with the same type and, for regular files, the same bytes.
//
// Windows has no device nodes, FIFOs, signals to inject, strace, setpriv or prlimit: there the
// table keeps the rows that need none of them and names the null device NUL. Under an emulator
// (qemu-user) an address-space limit would bind the emulator rather than the program, so those
// rows are skipped there with a message saying so.
#include "process_runner.h"
#include "sanitized_build.h"
#include "stream_builder.h"
#include "worked_streams.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <csignal>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace crunch::testing {
namespace {

namespace fs = std::filesystem;

enum class Program { Cruncher, Uncruncher };
enum class Wrapper { None, Strace, Unprivileged, MemoryLimit, FileSizeLimit };

const std::string workedAbc = workedStream("abc").streamText();
const std::string abcReport = "\nOriginal size:3\nCrunched size:11\n";
constexpr int rowTimeoutSeconds = 20;

struct FaultCase {
    FaultCase(std::string rowName, std::function<void(const ScratchDir&)> prepareFolder, Program run,
              std::vector<std::string> arguments, int status, std::string printed, std::vector<std::string> entries)
        : name(std::move(rowName)), prepare(std::move(prepareFolder)), program(run), args(std::move(arguments)),
          exitStatus(status), output(std::move(printed)), entriesAfter(std::move(entries))
    {
    }

    std::string name;
    std::function<void(const ScratchDir&)> prepare;
    Program program;
    std::vector<std::string> args;
    int exitStatus;
    std::string output;
    std::vector<std::string> entriesAfter;
    std::map<std::string, std::string> filesAfter;  // new or rewritten files and their bytes
    Wrapper wrapper = Wrapper::None;
    std::vector<std::string> straceOptions;         // -P path and -e inject=... for Wrapper::Strace
    std::uintmax_t fileSizeLimitBytes = 0;          // for Wrapper::FileSizeLimit
    int endingSignal = 0;                           // the signal that ends the program, if any
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

FaultCase leaving(FaultCase row, std::map<std::string, std::string> files)
{
    row.filesAfter = std::move(files);
    return row;
}

#ifndef _WIN32
FaultCase underStrace(FaultCase row, std::vector<std::string> options)
{
    row.wrapper = Wrapper::Strace;
    row.straceOptions = std::move(options);
    return row;
}

// A row whose program is ended by signalNumber: it has no exit status of its own.
FaultCase endedBy(FaultCase row, int signalNumber)
{
    row.endingSignal = signalNumber;
    row.exitStatus = -1;
    return row;
}

FaultCase unprivileged(FaultCase row)
{
    row.wrapper = Wrapper::Unprivileged;
    return row;
}
#endif

// The bytes of a crafted stream, as the programs read them from a file.
std::string streamText(const StreamBuilder& builder)
{
    const std::vector<std::uint8_t>& bytes = builder.stream();
    return {bytes.begin(), bytes.end()};
}

// The address space of a memory-limited row.
constexpr std::uintmax_t memoryLimitBytes = 320u << 20;

#ifndef _WIN32
// Runs the program with its address space limited to memoryLimitBytes.
FaultCase memoryLimited(FaultCase row)
{
    row.wrapper = Wrapper::MemoryLimit;
    return row;
}

// Runs the program with the files it writes limited to limitBytes (ulimit -f).
FaultCase fileSizeLimited(FaultCase row, std::uintmax_t limitBytes)
{
    row.wrapper = Wrapper::FileSizeLimit;
    row.fileSizeLimitBytes = limitBytes;
    return row;
}
#endif

// A sparse file of sizeBytes zero bytes.
void makeSparseFile(const ScratchDir& dir, const std::string& name, std::uintmax_t sizeBytes)
{
    dir.writeFile(name, "");
    std::filesystem::resize_file(dir / name, sizeBytes);
}

#ifdef _WIN32
const std::string nullDevice = "NUL";
#else
const std::string nullDevice = "/dev/null";

// One literal and enough repeats for a gibibyte: a valid stream of about 80 KB.
std::string gibibyteStream()
{
    StreamBuilder s;
    s.literal('z');
    for (int i = 0; i < 16384; ++i) {
        s.match(1, 65535);
    }
    s.endMarker();
    return streamText(s);
}

// Memory devices (5 zero, 7 full), made in the row's own folder so that none in /dev is touched.
void makeMemoryDevice(const ScratchDir& dir, const std::string& name, unsigned minorNumber)
{
    ASSERT_EQ(mknod((dir / name).c_str(), S_IFCHR | 0666, makedev(1, minorNumber)), 0) << name;
}

void makeFullDevice(const ScratchDir& dir, const std::string& name) { makeMemoryDevice(dir, name, 7); }

void makeFifo(const ScratchDir& dir, const std::string& name)
{
    ASSERT_EQ(mkfifo((dir / name).c_str(), 0666), 0) << name;
}
#endif

// One literal and a long-form match: exercises the four offset flag bits.
std::string longOffsetStream()
{
    StreamBuilder s;
    s.literal('q');
    s.match(1, 200);
    s.match(150, 10);
    s.endMarker();
    return streamText(s);
}

// Repeats of 65535 bytes until the output would pass the int32 limit, then a proper end.
std::string repeatFloodStream()
{
    StreamBuilder s;
    s.literal('C');
    for (std::int64_t produced = 1; produced <= 0x7FFFFFFFLL; produced += 65535) {
        s.match(1, 65535);
    }
    s.endMarker();
    return streamText(s);
}

FaultCase corruptStream(const std::string& name, const std::string& stream)
{
    return {name, [stream](const ScratchDir& d) { d.writeFile("in.pck", stream); }, Program::Uncruncher,
            {"in.pck", "out"}, 1, "Corrupted input file\n", {"in.pck"}};
}

void addStrictPrefixes(std::vector<FaultCase>& cases, const std::string& name, const std::string& stream)
{
    for (std::size_t length = 0; length < stream.size(); ++length) {
        cases.push_back(corruptStream(name + " cut to " + std::to_string(length) + " bytes", stream.substr(0, length)));
    }
}

void writeAbc(const ScratchDir& d, const std::string& name) { d.writeFile(name, "abc"); }

FaultCase crunchesNamed(const std::string& name)
{
    return leaving({"cruncher reads the path " + name, [name](const ScratchDir& d) { writeAbc(d, name); },
                    Program::Cruncher, {name}, 0, "Crunching " + name + "..." + "\n" + abcReport,
                    {name, name + ".pck"}},
                   {{name + ".pck", workedAbc}});
}

#ifndef _WIN32
// A folder that every user may write into.
void makeSharedFolder(const ScratchDir& d)
{
    fs::create_directory(d / "shared");
    fs::permissions(d / "shared", fs::perms::all);
}
#endif

const auto hasAbcStream = [](const ScratchDir& d) { d.writeFile("abc.pck", workedAbc); };

#ifndef _WIN32
// One literal and repeats for eight mebibytes, which the uncruncher writes in one piece.
std::string largeOutputStream()
{
    StreamBuilder s;
    s.literal('L');
    for (int i = 0; i < 128; ++i) {
        s.match(1, 65535);
    }
    s.endMarker();
    return streamText(s);
}

const auto hasLargeStream = [](const ScratchDir& d) { d.writeFile("big.pck", largeOutputStream()); };
const auto hasLargeStreamAndOldOutput = [](const ScratchDir& d) {
    hasLargeStream(d);
    d.writeFile("out", "old");
};

// Bytes with next to no repeats: their stream is a little longer, and the cruncher writes it in
// pieces of about 64 KiB, so a signal at the third write finds part of it written.
constexpr std::size_t noiseBytes = 600000;
void writeNoise(const ScratchDir& d, const std::string& name, std::size_t sizeBytes)
{
    std::string bytes(sizeBytes, '\0');
    std::uint32_t state = 0x2545F491u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    d.writeFile(name, bytes);
}

const auto hasNoiseAndOldStream = [](const ScratchDir& d) {
    writeNoise(d, "big", noiseBytes);
    d.writeFile("big.pck", "old");
};

// strace raises signalNumber in the program as it starts its nth write to the file at path.
FaultCase signalledAtWrite(FaultCase row, const std::string& path, int nthWrite, int signalNumber)
{
    const std::string inject = "inject=write:signal=" + std::to_string(signalNumber) + ":when=" + std::to_string(nthWrite);
    return endedBy(underStrace(std::move(row), {"-P", path, "-e", inject}), signalNumber);
}
#endif

#ifndef _WIN32
// The rows that need what only POSIX systems have: FIFOs, device nodes, names that are not
// UTF-8, symbolic links, strace, signals, unprivileged users and resource limits.
void addPosixCases(std::vector<FaultCase>& cases)
{
    const std::vector<FaultCase> posixCases = {
        {"cruncher input is a fifo with no writer", [](const ScratchDir& d) { makeFifo(d, "fifo"); },
         Program::Cruncher, {"fifo"}, 1, "Unable to open file\n", {"fifo"}},
        {"uncruncher input is a fifo with no writer", [](const ScratchDir& d) { makeFifo(d, "fifo"); },
         Program::Uncruncher, {"fifo", "out"}, 1, "Unable to open file", {"fifo"}},
        {"cruncher input is a zero device", [](const ScratchDir& d) { makeMemoryDevice(d, "zero", 5); },
         Program::Cruncher, {"zero"}, 1, "Unable to open file\n", {"zero"}},
        {"uncruncher input is a zero device", [](const ScratchDir& d) { makeMemoryDevice(d, "zero", 5); },
         Program::Uncruncher, {"zero", "out"}, 1, "Unable to open file", {"zero"}},
        // Any bytes but '/' and NUL make a POSIX name, UTF-8 or not.
        crunchesNamed("caf\xC3\xA9-\xFF\xFE"),
        leaving({"uncruncher writes a name with spaces, a dash and non-ASCII bytes", hasAbcStream, Program::Uncruncher,
                 {"abc.pck", "-out caf\xC3\xA9\xFF"}, 0, "", {"-out caf\xC3\xA9\xFF", "abc.pck"}},
                {{"-out caf\xC3\xA9\xFF", "abc"}}),
        // Outputs that cannot take the bytes.
        {"cruncher output on a full disk",
         [](const ScratchDir& d) {
             writeAbc(d, "abc");
             makeFullDevice(d, "abc.pck");
         },
         Program::Cruncher, {"abc"}, 1, "Crunching abc...\n" + abcReport + "Unable to write file\n",
         {"abc", "abc.pck"}},
        {"uncruncher output on a full disk",
         [](const ScratchDir& d) {
             hasAbcStream(d);
             makeFullDevice(d, "full");
         },
         Program::Uncruncher, {"abc.pck", "full"}, 1, "Unable to write file\n", {"abc.pck", "full"}},
        {"cruncher output is a symbolic link to the input",
         [](const ScratchDir& d) {
             writeAbc(d, "abc");
             fs::create_symlink("abc", d / "abc.pck");
         },
         Program::Cruncher, {"abc"}, 1, "", {"abc", "abc.pck"}},
        // Faults injected into the system calls on one path.
        underStrace({"cruncher input read fails", [](const ScratchDir& d) { writeAbc(d, "abc"); },
                     Program::Cruncher, {"abc"}, 1, "Unable to read file\n", {"abc"}},
                    {"-P", "abc", "-e", "inject=read:error=EIO:when=1"}),
        underStrace({"uncruncher input read fails", hasAbcStream, Program::Uncruncher, {"abc.pck", "out"}, 1,
                     "Unable to read file\n", {"abc.pck"}},
                    {"-P", "abc.pck", "-e", "inject=read:error=EIO:when=1"}),
        // A regular output is written as NAME.tmp and renamed over NAME once complete, so a
        // fault on that file removes it and leaves an old NAME as it was.
        underStrace({"cruncher output close fails",
                     [](const ScratchDir& d) {
                         writeAbc(d, "abc");
                         d.writeFile("abc.pck", "old");
                     },
                     Program::Cruncher, {"abc"}, 1, "Crunching abc...\n" + abcReport + "Unable to write file\n",
                     {"abc", "abc.pck"}},
                    {"-P", "abc.pck.tmp", "-e", "inject=close:error=EIO"}),
        underStrace({"uncruncher output close fails",
                     [](const ScratchDir& d) {
                         hasAbcStream(d);
                         d.writeFile("out", "old");
                     },
                     Program::Uncruncher, {"abc.pck", "out"}, 1, "Unable to write file\n", {"abc.pck", "out"}},
                    {"-P", "out.tmp", "-e", "inject=close:error=EIO"}),
        underStrace({"cruncher new output close fails", [](const ScratchDir& d) { writeAbc(d, "abc"); },
                     Program::Cruncher, {"abc"}, 1, "Crunching abc...\n" + abcReport + "Unable to write file\n",
                     {"abc"}},
                    {"-P", "abc.pck.tmp", "-e", "inject=close:error=EIO"}),
        underStrace({"cruncher output write fails on a full disk",
                     [](const ScratchDir& d) {
                         writeAbc(d, "abc");
                         d.writeFile("abc.pck", "old");
                     },
                     Program::Cruncher, {"abc"}, 1, "Crunching abc...\n" + abcReport + "Unable to write file\n",
                     {"abc", "abc.pck"}},
                    {"-P", "abc.pck.tmp", "-e", "inject=write:error=ENOSPC"}),
        underStrace({"uncruncher new output write fails on a full disk", hasAbcStream, Program::Uncruncher,
                     {"abc.pck", "out"}, 1, "Unable to write file\n", {"abc.pck"}},
                    {"-P", "out.tmp", "-e", "inject=write:error=ENOSPC"}),
        // A file-size limit (ulimit -f) makes a write fail like a full disk.
        fileSizeLimited({"cruncher output past the file-size limit", [](const ScratchDir& d) { writeAbc(d, "abc"); },
                         Program::Cruncher, {"abc"}, 1,
                         "Crunching abc...\n" + abcReport + "Unable to write file\n", {"abc"}},
                        4),
        fileSizeLimited({"cruncher output past the file-size limit keeps the old output",
                         [](const ScratchDir& d) {
                             writeAbc(d, "abc");
                             d.writeFile("abc.pck", "old");
                         },
                         Program::Cruncher, {"abc"}, 1,
                         "Crunching abc...\n" + abcReport + "Unable to write file\n", {"abc", "abc.pck"}},
                        4),
        fileSizeLimited({"uncruncher output past the file-size limit", hasLargeStream, Program::Uncruncher,
                         {"big.pck", "out"}, 1, "Unable to write file\n", {"big.pck"}},
                        1u << 20),
        // Interrupted while the output is written: strace raises the signal as the program
        // starts a write to the temporary file. The file goes with SIGINT, SIGTERM and SIGHUP;
        // SIGKILL leaves it, and only it. An old output stays as it was.
        signalledAtWrite({"uncruncher interrupted by SIGINT", hasLargeStream, Program::Uncruncher, {"big.pck", "out"},
                          0, "", {"big.pck"}},
                         "out.tmp", 1, SIGINT),
        signalledAtWrite({"uncruncher interrupted by SIGTERM", hasLargeStream, Program::Uncruncher, {"big.pck", "out"},
                          0, "", {"big.pck"}},
                         "out.tmp", 1, SIGTERM),
        signalledAtWrite({"uncruncher interrupted by SIGHUP", hasLargeStream, Program::Uncruncher, {"big.pck", "out"},
                          0, "", {"big.pck"}},
                         "out.tmp", 1, SIGHUP),
        signalledAtWrite({"uncruncher interrupted by SIGINT keeps the old output", hasLargeStreamAndOldOutput,
                          Program::Uncruncher, {"big.pck", "out"}, 0, "", {"big.pck", "out"}},
                         "out.tmp", 1, SIGINT),
        signalledAtWrite({"uncruncher killed by SIGKILL", hasLargeStream, Program::Uncruncher, {"big.pck", "out"}, 0,
                          "", {"big.pck", "out.tmp"}},
                         "out.tmp", 1, SIGKILL),
        signalledAtWrite({"uncruncher killed by SIGKILL keeps the old output", hasLargeStreamAndOldOutput,
                          Program::Uncruncher, {"big.pck", "out"}, 0, "", {"big.pck", "out", "out.tmp"}},
                         "out.tmp", 1, SIGKILL),
        signalledAtWrite({"cruncher interrupted by SIGINT keeps the old output", hasNoiseAndOldStream,
                          Program::Cruncher, {"big"}, 0, "Crunching big...\n", {"big", "big.pck"}},
                         "big.pck.tmp", 3, SIGINT),
        signalledAtWrite({"cruncher interrupted by SIGTERM",
                          [](const ScratchDir& d) { writeNoise(d, "big", noiseBytes); }, Program::Cruncher,
                          {"big"}, 0, "Crunching big...\n", {"big"}},
                         "big.pck.tmp", 3, SIGTERM),
        signalledAtWrite({"cruncher killed by SIGKILL keeps the old output", hasNoiseAndOldStream, Program::Cruncher,
                          {"big"}, 0, "Crunching big...\n", {"big", "big.pck", "big.pck.tmp"}},
                         "big.pck.tmp", 3, SIGKILL),
        // Permission bits, which only bind an unprivileged user.
        unprivileged({"cruncher input is unreadable",
                      [](const ScratchDir& d) {
                          writeAbc(d, "abc");
                          fs::permissions(d / "abc", fs::perms::none);
                      },
                      Program::Cruncher, {"abc"}, 1, "Unable to open file\n", {"abc"}}),
        unprivileged({"uncruncher output folder is read-only",
                      [](const ScratchDir& d) {
                          hasAbcStream(d);
                          fs::create_directory(d / "locked");
                          fs::permissions(d / "locked", fs::perms::owner_write | fs::perms::group_write,
                                          fs::perm_options::remove);
                      },
                      Program::Uncruncher, {"abc.pck", "locked/out"}, 1, "Unable to write file\n",
                      {"abc.pck", "locked"}}),
        // A file in a folder everyone may write, but the file itself only its owner: replacing it
        // would need only the folder, yet it is refused like any file that cannot be opened.
        leaving(unprivileged({"uncruncher output is a file the user may not write",
                              [](const ScratchDir& d) {
                                  hasAbcStream(d);
                                  makeSharedFolder(d);
                                  d.writeFile("shared/out", "old");
                              },
                              Program::Uncruncher, {"abc.pck", "shared/out"}, 1, "Unable to write file\n",
                              {"abc.pck", "shared"}}),
                {{"shared/out", "old"}}),
        leaving(unprivileged({"cruncher output is a file the user may not write",
                              [](const ScratchDir& d) {
                                  makeSharedFolder(d);
                                  d.writeFile("shared/abc", "abc");
                                  d.writeFile("shared/abc.pck", "old");
                              },
                              Program::Cruncher, {"shared/abc"}, 1, "", {"shared"}}),
                {{"shared/abc.pck", "old"}}),
        // Memory that cannot be had: the input loads, the work does not fit, nothing is left.
        memoryLimited({"cruncher runs out of memory",
                       [](const ScratchDir& d) { makeSparseFile(d, "big", 160u << 20); }, Program::Cruncher,
                       {"big"}, 1, "Crunching big...\nNot enough memory\n", {"big"}}),
        memoryLimited({"cruncher runs out of memory in optimal mode",
                       [](const ScratchDir& d) { makeSparseFile(d, "big", 160u << 20); }, Program::Cruncher,
                       {"--optimal", "big"}, 1, "Crunching big...\nNot enough memory\n", {"big"}}),
        memoryLimited({"uncruncher runs out of memory",
                       [](const ScratchDir& d) { d.writeFile("huge.pck", gibibyteStream()); }, Program::Uncruncher,
                       {"huge.pck", "out"}, 1, "Not enough memory\n", {"huge.pck"}}),
    };
    cases.insert(cases.end(), posixCases.begin(), posixCases.end());
}
#endif

std::vector<FaultCase> faultCases()
{
    std::vector<FaultCase> cases = {
        // Inputs that are not regular files are refused at once, without blocking.
        {"cruncher input is a directory", [](const ScratchDir& d) { fs::create_directory(d / "dir"); },
         Program::Cruncher, {"dir"}, 1, "Unable to open file\n", {"dir"}},
        {"uncruncher input is a directory", [](const ScratchDir& d) { fs::create_directory(d / "dir"); },
         Program::Uncruncher, {"dir", "out"}, 1, "Unable to open file", {"dir"}},
        {"cruncher input is missing", [](const ScratchDir&) {}, Program::Cruncher, {"missing"}, 1,
         "Unable to open file\n", {}},
        {"uncruncher input is missing", [](const ScratchDir&) {}, Program::Uncruncher, {"missing", "out"}, 1,
         "Unable to open file", {}},
        // Unusual names are only names, reported exactly as given.
        crunchesNamed("a file with spaces"),
        crunchesNamed("-leading-dash"),
        crunchesNamed("caf\xC3\xA9.txt"),
        crunchesNamed("\xE6\x97\xA5\xE6\x9C\xAC.txt"),
        leaving({"uncruncher writes a name with spaces, a dash and non-ASCII letters", hasAbcStream,
                 Program::Uncruncher, {"abc.pck", "-out caf\xC3\xA9 \xE6\x97\xA5"}, 0, "",
                 {"-out caf\xC3\xA9 \xE6\x97\xA5", "abc.pck"}},
                {{"-out caf\xC3\xA9 \xE6\x97\xA5", "abc"}}),
        // Outputs that cannot be created.
        {"uncruncher output in a missing folder", hasAbcStream, Program::Uncruncher, {"abc.pck", "missing/out"}, 1,
         "Unable to write file\n", {"abc.pck"}},
        {"uncruncher output is a directory",
         [](const ScratchDir& d) {
             hasAbcStream(d);
             fs::create_directory(d / "dir");
         },
         Program::Uncruncher, {"abc.pck", "dir"}, 1, "Unable to write file\n", {"abc.pck", "dir"}},
        {"cruncher output is a directory",
         [](const ScratchDir& d) {
             writeAbc(d, "abc");
             fs::create_directory(d / "abc.pck");
         },
         Program::Cruncher, {"abc"}, 1, "", {"abc", "abc.pck"}},
        // An output name that leads to the input itself is refused like one that cannot be created.
        {"cruncher output is a hard link to the input",
         [](const ScratchDir& d) {
             writeAbc(d, "abc");
             fs::create_hard_link(d / "abc", d / "abc.pck");
         },
         Program::Cruncher, {"abc"}, 1, "", {"abc", "abc.pck"}},
        {"uncruncher output is the null device", hasAbcStream, Program::Uncruncher, {"abc.pck", nullDevice}, 0, "",
         {"abc.pck"}},
        // Streams that do not hold what they claim.
        corruptStream("stream of zero bytes", std::string(64, '\0')),
        corruptStream("stream of 0xFF bytes", std::string(64, '\xFF')),
        corruptStream("repeats past the int32 limit", repeatFloodStream()),
    };
#ifndef _WIN32
    addPosixCases(cases);
#endif
    for (const std::string name : {"empty", "abc", "aaaa", "abcabcabcabc"}) {
        addStrictPrefixes(cases, name + " stream", workedStream(name).streamText());
    }
    addStrictPrefixes(cases, "long offset stream", longOffsetStream());
    return cases;
}

struct EntryState {
    fs::file_type type = fs::file_type::none;
    std::string bytes;  // regular files only
    bool operator==(const EntryState&) const = default;
};

std::map<std::string, EntryState> snapshot(const ScratchDir& dir)
{
    std::map<std::string, EntryState> states;
    for (const std::string& name : dir.entries()) {
        EntryState state{fs::symlink_status(dir / name).type(), {}};
        if (state.type == fs::file_type::regular) {
            state.bytes = dir.readFile(name);
        }
        states[name] = state;
    }
    return states;
}

// Why a wrapped row cannot run here, or empty when it can.
std::string wrapperUnavailable(Wrapper wrapper, const fs::path& folder)
{
#ifdef _WIN32
    static_cast<void>(folder);
    return wrapper == Wrapper::None ? "" : "strace, setpriv and prlimit are POSIX tools";
#else
    if (wrapper == Wrapper::Strace) {
        const ProcessResult probe = runProgram("/usr/bin/strace", {"-f", "-o", "/dev/null", "/bin/true"}, folder, 10);
        return probe.exitStatus == 0 ? "" : "strace cannot trace programs here";
    }
    if (wrapper == Wrapper::MemoryLimit) {
        if (sanitizedBuild) {
            return "the sanitizers need more address space than the limit allows";
        }
        if (!targetEmulator().empty()) {
            return "skipped under an emulator: the address-space limit would bind the emulator, not the program";
        }
        return fs::exists("/usr/bin/prlimit") ? "" : "prlimit is not installed";
    }
    if (wrapper == Wrapper::FileSizeLimit) {
        return fs::exists("/usr/bin/prlimit") ? "" : "prlimit is not installed";
    }
    if (wrapper == Wrapper::Unprivileged) {
        std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
        const std::vector<std::string> uncruncher = targetCommand(UNCRUNCHER_PATH);
        args.insert(args.end(), uncruncher.begin(), uncruncher.end());
        const ProcessResult probe = runProgram("/usr/bin/setpriv", args, folder, 10);
        return probe.exitStatus == 1 ? "" : "the programs cannot run as user 65534 here";
    }
    return "";
#endif
}

// strace's own arguments: its log, then options such as -P and -e.
std::vector<std::string> straceArguments(const std::string& log, const std::vector<std::string>& options)
{
    // LeakSanitizer cannot work under ptrace; the untraced rows cover leaks.
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck = std::string(asanOptions != nullptr ? asanOptions : "") + ":detect_leaks=0";
    std::vector<std::string> args = {"-f", "-o", log, "-E", "ASAN_OPTIONS=" + noLeakCheck};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

// strace matches a descriptor by the absolute name of its file, and a relative -P name only
// when the file exists before the run; each -P path is given both ways, so that it also
// follows files the program creates, such as the temporary output.
std::vector<std::string> withAbsolutePaths(const std::vector<std::string>& options, const fs::path& folder)
{
    std::vector<std::string> result;
    for (std::size_t i = 0; i < options.size(); ++i) {
        result.push_back(options[i]);
        if (options[i] == "-P" && i + 1 < options.size()) {
            result.push_back(options[i + 1]);
            result.push_back("-P");
            result.push_back((folder / options[i + 1]).string());
            ++i;
        }
    }
    return result;
}

ProcessResult runRow(const FaultCase& row, const fs::path& folder)
{
    const std::string program = row.program == Program::Cruncher ? CRUNCHER_PATH : UNCRUNCHER_PATH;
    std::vector<std::string> args;
    if (row.wrapper == Wrapper::Strace) {
        args = straceArguments("/dev/null", withAbsolutePaths(row.straceOptions, folder));
    } else if (row.wrapper == Wrapper::Unprivileged) {
        args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    } else if (row.wrapper == Wrapper::MemoryLimit) {
        args = {"--as=" + std::to_string(memoryLimitBytes)};
    } else if (row.wrapper == Wrapper::FileSizeLimit) {
        args = {"--fsize=" + std::to_string(row.fileSizeLimitBytes)};
    }
    // A wrapper starts the program itself, so a cross build's emulator goes on its command line.
    if (row.wrapper != Wrapper::None) {
        const std::vector<std::string> command = targetCommand(program);
        args.insert(args.end(), command.begin(), command.end());
    }
    args.insert(args.end(), row.args.begin(), row.args.end());
    switch (row.wrapper) {
    case Wrapper::None:
        return runProgram(program, args, folder, rowTimeoutSeconds);
    case Wrapper::Strace:
        return runProgram("/usr/bin/strace", args, folder, rowTimeoutSeconds);
    case Wrapper::Unprivileged:
        return runProgram("/usr/bin/setpriv", args, folder, rowTimeoutSeconds);
    case Wrapper::MemoryLimit:
    case Wrapper::FileSizeLimit:
        return runProgram("/usr/bin/prlimit", args, folder, rowTimeoutSeconds);
    }
    return {};
}

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, ExitStatusMessageAndFilesLeft)
{
    const FaultCase& row = GetParam();
    ScratchDir dir("fault-" + std::to_string(std::hash<std::string>{}(row.name)));
    // Unprivileged rows must reach their files through the scratch folder.
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    row.prepare(dir);
    const std::string unavailable = wrapperUnavailable(row.wrapper, dir.path());
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    const auto before = snapshot(dir);

    const ProcessResult result = runRow(row, dir.path());

    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, row.exitStatus);
    EXPECT_EQ(result.signal, row.endingSignal);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(dir.entries(), row.entriesAfter);
    const auto after = snapshot(dir);
    for (const auto& [name, state] : before) {
        if (row.filesAfter.count(name) == 0 && after.count(name) != 0) {
            EXPECT_EQ(after.at(name), state) << name << " changed";
        }
    }
    for (const auto& [name, bytes] : row.filesAfter) {
        EXPECT_EQ(dir.readFile(name), bytes) << name;
    }
#ifndef _WIN32
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
#endif
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultTable, ::testing::ValuesIn(faultCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             std::string id = std::to_string(info.index) + "_";
                             for (const char c : info.param.name) {
                                 id += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return id;
                         });

// A sparse file past the int32 limit: refused before anything is read, no output left. Where
// strace runs, the reads on the file are logged to show that there are none.
TEST(FaultTableLarge, InputPastTheInt32LimitIsRefusedAtOnce)
{
    constexpr std::uintmax_t sizeBytes = 3ULL << 30;
    ScratchDir dir("fault-huge");
    if (fs::space(dir.path()).available < sizeBytes) {
        GTEST_SKIP() << "no room for a 3 GiB file in " << dir.path();
    }
    makeSparseFile(dir, "huge", sizeBytes);
    const bool traced = wrapperUnavailable(Wrapper::Strace, dir.path()).empty();
    if (!traced) {
        std::cout << "strace cannot run here: only the time bound shows that nothing is read\n";
    }
    const std::vector<std::string> rows[] = {{CRUNCHER_PATH, "huge"}, {UNCRUNCHER_PATH, "huge", "out"}};
    for (const std::vector<std::string>& row : rows) {
        SCOPED_TRACE(row.front());
        std::vector<std::string> args = straceArguments("reads.log", {"-P", "huge", "-e", "trace=read,readv,pread64"});
        const std::vector<std::string> command = targetCommand(row.front());
        args.insert(args.end(), command.begin(), command.end());
        args.insert(args.end(), row.begin() + 1, row.end());
        // Reading 3 GiB, even of holes, takes far longer than this bound.
        const ProcessResult result =
            traced ? runProgram("/usr/bin/strace", args, dir.path(), 5)
                   : runProgram(row.front(), {row.begin() + 1, row.end()}, dir.path(), 5);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.output, "File too large\n");
        if (traced) {
            EXPECT_EQ(dir.readFile("reads.log").find("read"), std::string::npos) << dir.readFile("reads.log");
            fs::remove(dir / "reads.log");
        }
        EXPECT_EQ(dir.entries(), std::vector<std::string>{"huge"});
        EXPECT_EQ(fs::file_size(dir / "huge"), sizeBytes);
    }
}

} // namespace
} // namespace crunch::testing
