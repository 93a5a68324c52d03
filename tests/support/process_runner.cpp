// process_runner - runs a built program in a scratch folder and captures what it prints.
// SPDX-License-Identifier: Zlib
//
// This file holds what every system shares; runProgram itself is in process_runner_posix.cpp
// and process_runner_windows.cpp.
#include "process_runner.h"

#include "current_process.h"
#include "file_reader.h"
#include "utf8_path.h"

#include <algorithm>
#include <fstream>

namespace crunch::testing {

// Holds the system-independent side of running test programs: the emulator prefix, the short
// runProgram that forwards to the one taking streams, and the scratch folders. The emulator words
// are split once, on the first call, and then shared by reference. A ScratchDir owns its folder
// from construction to destruction, and its file calls resolve names through operator/.
const std::vector<std::string>& targetEmulator()
{
    // The build passes its emulator's words joined by '|'.
    static const std::vector<std::string> words = [] {
        std::vector<std::string> split;
#ifdef CRUNCH_TEST_EMULATOR
        const std::string joined = CRUNCH_TEST_EMULATOR;
        std::size_t start = 0;
        // For "a|b", start goes 0, 2, 4 and gives "a" and "b". An empty string must give no words,
        // since an empty list means no emulator.
        while (start <= joined.size() && !joined.empty()) {
            const std::size_t bar = std::min(joined.find('|', start), joined.size());
            split.push_back(joined.substr(start, bar - start));
            start = bar + 1;
        }
#endif
        return split;
    }();
    return words;
}

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, int timeoutSeconds)
{
    return runProgram(program, args, workingDirectory, StandardStreams{}, timeoutSeconds);
}

std::vector<std::string> targetCommand(const std::string& program)
{
    // A copy, so that adding the program leaves the shared list unchanged.
    std::vector<std::string> words = targetEmulator();
    words.push_back(program);
    return words;
}

ScratchDir::ScratchDir(const std::string& name)
{
    std::string safe = name;
    // A slash in the name would otherwise make nested folders.
    std::replace_if(safe.begin(), safe.end(), [](char c) { return c == '/' || c == '\\' || c == ' '; }, '_');
    root = std::filesystem::temp_directory_path() /
           pathFromUtf8("crunch-test-" + safe + "-" + std::to_string(currentProcessId()));
    // Clears what an earlier process with the same id may have left. Two live objects with one
    // name in one process would share the folder.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
}

ScratchDir::~ScratchDir()
{
    // The error code form keeps a failed removal from throwing out of the destructor, which would
    // end the program.
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

std::filesystem::path ScratchDir::operator/(const std::string& name) const { return root / pathFromUtf8(name); }

void ScratchDir::writeFile(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchDir::readFile(const std::string& name) const { return readFileBytes(*this / name); }

bool ScratchDir::exists(const std::string& name) const
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(*this / name, error));
}

std::vector<std::string> ScratchDir::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        names.push_back(utf8FromPath(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace crunch::testing
