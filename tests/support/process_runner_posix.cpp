// process_runner_posix - runProgram on POSIX systems: fork, exec, and a pipe read with a deadline.
// SPDX-License-Identifier: Zlib
#include "process_runner.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crunch::testing {

namespace {

// argv for execv: pointers into words, which must outlive it.
std::vector<char*> argumentVector(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& word : words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    return argv;
}

} // namespace

bool terminalsAvailable() { return true; }

namespace {

// A pseudo-terminal whose slave side passes the bytes written to it through unchanged (no
// line-end translation), so that a test sees exactly what the program wrote.
struct PseudoTerminal {
    int master = -1;
    int slave = -1;
};

PseudoTerminal openPseudoTerminal()
{
    PseudoTerminal terminal;
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const char* name = ptsname(terminal.master);
    terminal.slave = name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
    termios settings{};
    if (terminal.slave < 0 || tcgetattr(terminal.slave, &settings) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal.slave, TCSANOW, &settings);
    return terminal;
}

// Reads every descriptor to its end (a pseudo-terminal's master reports EIO once the program
// has closed its side) or until the deadline; true when the deadline passed.
bool readUntilClosed(const std::vector<std::pair<int, std::string*>>& sources,
                     std::chrono::steady_clock::time_point deadline)
{
    std::vector<pollfd> open;
    std::vector<std::string*> into;
    for (const auto& [fd, text] : sources) {
        open.push_back({fd, POLLIN, 0});
        into.push_back(text);
    }
    char buffer[65536];
    while (!open.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return true;
        }
        const int ready = poll(open.data(), open.size(), static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        for (std::size_t i = open.size(); ready > 0 && i-- > 0;) {
            if (open[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(open[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
            into.erase(into.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    return false;
}

} // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, const StandardStreams& streams,
                         int timeoutSeconds)
{
    using Errors = StandardStreams::Errors;
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    // Built before the fork, so that the child only calls exec.
    std::vector<std::string> emulated = targetEmulator();
    emulated.insert(emulated.end(), words.begin(), words.end());
    const std::vector<char*> argv = argumentVector(words);
    const std::vector<char*> emulatedArgv = argumentVector(emulated);
    const bool isPath = program.find('/') != std::string::npos;
    const std::string inputPath = streams.input.empty() ? "/dev/null" : streams.input.string();
    int pipeFds[2];
    int errorFds[2] = {-1, -1};  // read end, write end of standard error when it is captured
    // Closed by a successful exec; otherwise the child writes its errno into it, so that a
    // program that could not be started never passes for one that exited with a status.
    int execFds[2];
    if (pipe(pipeFds) != 0 || pipe2(execFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (streams.errors == Errors::Captured && pipe(errorFds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    if (streams.errors == Errors::OnTerminal) {
        const PseudoTerminal terminal = openPseudoTerminal();
        errorFds[0] = terminal.master;
        errorFds[1] = terminal.slave;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(execFds[0]);
        if (errorFds[1] >= 0) {
            dup2(errorFds[1], STDERR_FILENO);
            close(errorFds[0]);
            close(errorFds[1]);
        }
        const int input = open(inputPath.c_str(), O_RDONLY);
        if (input < 0 || chdir(workingDirectory.c_str()) != 0) {
            const int error = errno;
            static_cast<void>(write(execFds[1], &error, sizeof error));
            _exit(127);
        }
        dup2(input, STDIN_FILENO);
        // A path runs as it is (execvp would hand a file of unknown format to the shell); a bare
        // name is looked up in PATH.
        if (isPath) {
            execv(argv[0], argv.data());
        } else {
            execvp(argv[0], argv.data());
        }
        // The kernel knows no such executable format: a cross build's program, which its
        // emulator runs.
        if (errno == ENOEXEC && emulated.size() > words.size()) {
            execv(emulatedArgv[0], emulatedArgv.data());
        }
        const int error = errno;
        static_cast<void>(write(execFds[1], &error, sizeof error));
        _exit(127);
    }
    close(pipeFds[1]);
    close(execFds[1]);
    if (errorFds[1] >= 0) {
        close(errorFds[1]);
    }

    ProcessResult result;
    int execError = 0;
    result.started = read(execFds[0], &execError, sizeof execError) == 0;
    close(execFds[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::vector<std::pair<int, std::string*>> sources = {{pipeFds[0], &result.output}};
    if (errorFds[0] >= 0) {
        sources.emplace_back(errorFds[0], &result.errors);
    }
    if (readUntilClosed(sources, deadline)) {
        kill(child, SIGKILL);
        result.timedOut = true;
    }
    close(pipeFds[0]);
    if (errorFds[0] >= 0) {
        close(errorFds[0]);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

} // namespace crunch::testing
