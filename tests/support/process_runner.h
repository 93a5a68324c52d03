// process_runner - runs a built program in a scratch folder and captures what it prints.
// SPDX-License-Identifier: Zlib
#pragma once

#include "file_reader.h"

#include <filesystem>
#include <string>
#include <vector>

namespace crunch::testing {

struct ProcessResult {
    int exitStatus = -1;      // the program's exit status; -1 when it did not exit normally
    int signal = 0;           // the signal that ended it, if any (POSIX only)
    bool started = false;     // the program was found and executed
    bool timedOut = false;    // killed after the time bound
    std::string output;       // everything written to standard output, byte for byte
    std::string errors;       // everything written to standard error, when it was captured
};

// Where a run's standard input comes from and where its standard error goes.
struct StandardStreams {
    enum class Errors {
        PassedThrough,  // the test's own standard error
        Captured,       // a pipe, read into ProcessResult::errors
        OnTerminal,     // a pseudo-terminal that passes bytes through unchanged, read into errors
                        // (POSIX only; see terminalsAvailable())
    };
    std::filesystem::path input;  // a file that is standard input; empty: the null device
    Errors errors = Errors::PassedThrough;
};

// Runs program (a path, or a name looked up in PATH) with args (argv[1..], UTF-8 on Windows) in
// workingDirectory, standard input from the null device, standard error passed through. Kills it
// after timeoutSeconds. A program that this machine cannot run itself (a cross build's) is
// started through the build's emulator.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, int timeoutSeconds = 120);

// runProgram with the standard streams connected as given.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, const StandardStreams& streams,
                         int timeoutSeconds = 120);

// Whether StandardStreams::Errors::OnTerminal works on this system.
[[nodiscard]] bool terminalsAvailable();

// The emulator's command words that start a program of a cross build (qemu-user and its
// options); empty when the tests run on the machine they were built for.
[[nodiscard]] const std::vector<std::string>& targetEmulator();

// Ends the current test as skipped when the programs run under an emulator, where work that takes
// a second natively takes minutes; why names what the test does.
#define CRUNCH_SKIP_UNDER_EMULATOR(why)                                                              \
    do {                                                                                             \
        if (!::crunch::testing::targetEmulator().empty()) {                                          \
            GTEST_SKIP() << "skipped under an emulator: " << (why) << " would take minutes there";   \
        }                                                                                            \
    } while (false)

// The words that start a built program from inside another program's command line (strace,
// prlimit): the emulator's, if any, then the program.
[[nodiscard]] std::vector<std::string> targetCommand(const std::string& program);

// A fresh empty folder for one test case, removed with everything in it afterwards. Names are
// UTF-8 strings (on POSIX: any bytes).
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return root; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const;

    void writeFile(const std::string& name, const std::string& bytes) const;
    [[nodiscard]] std::string readFile(const std::string& name) const;
    [[nodiscard]] bool exists(const std::string& name) const;
    // Names of all entries in the folder, sorted.
    [[nodiscard]] std::vector<std::string> entries() const;

private:
    std::filesystem::path root;
};

} // namespace crunch::testing
