// process_runner_posix - runProgram on POSIX systems: fork, exec, and a pipe read with a deadline.
#include "process_runner.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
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

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingDirectory, int timeoutSeconds)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    // Built before the fork, so that the child only calls exec.
    std::vector<std::string> emulated = targetEmulator();
    emulated.insert(emulated.end(), words.begin(), words.end());
    const std::vector<char*> argv = argumentVector(words);
    const std::vector<char*> emulatedArgv = argumentVector(emulated);
    const bool isPath = program.find('/') != std::string::npos;
    int pipeFds[2];
    // Closed by a successful exec; otherwise the child writes its errno into it, so that a
    // program that could not be started never passes for one that exited with a status.
    int execFds[2];
    if (pipe(pipeFds) != 0 || pipe2(execFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(execFds[0]);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        if (chdir(workingDirectory.c_str()) != 0) {
            const int error = errno;
            static_cast<void>(write(execFds[1], &error, sizeof error));
            _exit(127);
        }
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

    ProcessResult result;
    int execError = 0;
    result.started = read(execFds[0], &execError, sizeof execError) == 0;
    close(execFds[0]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(child, SIGKILL);
            result.timedOut = true;
            break;
        }
        pollfd waitFor{pipeFds[0], POLLIN, 0};
        const int ready = poll(&waitFor, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            break;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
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
