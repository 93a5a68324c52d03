// process_runner - runs a built program in a scratch folder and captures what it prints.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace crunch::testing {

struct ProcessResult {
    int exitStatus = -1;      // the program's exit status; -1 when it did not exit normally
    int signal = 0;           // the signal that ended it, if any
    bool started = false;     // the program was found and executed
    bool timedOut = false;    // killed after the time bound
    std::string output;       // everything written to standard output, byte for byte
};

// Runs program (a path, or a name looked up in PATH) with args (argv[1..]) in workingDirectory,
// standard input from /dev/null, standard error passed through. Kills it after timeoutSeconds.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, int timeoutSeconds = 120);

// A fresh empty folder for one test case, removed with everything in it afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return root; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return root / name; }

    void writeFile(const std::string& name, const std::string& bytes) const;
    [[nodiscard]] std::string readFile(const std::string& name) const;
    [[nodiscard]] bool exists(const std::string& name) const;
    // Names of all entries in the folder, sorted.
    [[nodiscard]] std::vector<std::string> entries() const;

private:
    std::filesystem::path root;
};

std::string readFileBytes(const std::filesystem::path& path);

} // namespace crunch::testing
