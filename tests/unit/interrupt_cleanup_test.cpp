// interrupt_cleanup_test - the signal handlers, each case in a child process of its own.
// SPDX-License-Identifier: Zlib
//
// A child installs the cleanup, registers a file and raises signals at itself; the parent checks
// how the child ended and whether the file is still there. The child reports a wrong step by
// exiting with that step's number. POSIX only: the cases fork and raise POSIX signals.
#ifndef _WIN32
#include "interrupt_cleanup.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace crunch {
namespace {

namespace fs = std::filesystem;

struct ChildEnd {
    int exitStatus = -1;
    int signal = 0;
};

ChildEnd runChild(const std::function<void()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ChildEnd end;
    if (WIFEXITED(status)) {
        end.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

bool isIgnored(int signalNumber)
{
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

class InterruptCleanupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = fs::temp_directory_path() / ("crunch-interrupt-" + std::to_string(getpid()) + ".tmp");
        std::ofstream(file) << "partial";
    }
    void TearDown() override { fs::remove(file); }

    fs::path file;
};

TEST_F(InterruptCleanupTest, EachSignalRemovesTheRegisteredFileAndEndsTheProgram)
{
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        std::ofstream(file) << "partial";
        const ChildEnd end = runChild([&] {
            installInterruptCleanup();
            registerInterruptCleanup(file);
            raise(signalNumber);
            _exit(1);  // still running: the signal did not end the program
        });
        EXPECT_EQ(end.signal, signalNumber);
        EXPECT_FALSE(fs::exists(file)) << signalNumber;
    }
}

TEST_F(InterruptCleanupTest, ACleanedRegistrationRemovesNothing)
{
    const ChildEnd end = runChild([&] {
        installInterruptCleanup();
        registerInterruptCleanup(file);
        clearInterruptCleanup();
        raise(SIGINT);
    });
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(InterruptCleanupTest, HeldSignalsWaitForTheEndOfTheLastHold)
{
    const ChildEnd end = runChild([&] {
        installInterruptCleanup();
        registerInterruptCleanup(file);
        {
            InterruptsHeld outer;
            {
                InterruptsHeld inner;
                raise(SIGTERM);
            }
            if (!fs::exists(file)) {
                _exit(1);  // acted on at the end of the inner hold
            }
        }
        _exit(2);  // not acted on at the end of the outer hold
    });
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_FALSE(fs::exists(file));
}

// Started under nohup, a program must keep ignoring hangups; a file-size limit must show as a
// failed write rather than SIGXFSZ.
TEST_F(InterruptCleanupTest, IgnoredSignalsStayIgnoredAndFileSizeSignalsAreIgnored)
{
    const ChildEnd end = runChild([&] {
        std::signal(SIGHUP, SIG_IGN);
        installInterruptCleanup();
        registerInterruptCleanup(file);
        if (!isIgnored(SIGHUP)) {
            _exit(1);
        }
        if (!isIgnored(SIGXFSZ)) {
            _exit(2);
        }
        raise(SIGHUP);
        raise(SIGXFSZ);
        if (!fs::exists(file)) {
            _exit(3);
        }
    });
    EXPECT_EQ(end.exitStatus, 0);
    EXPECT_TRUE(fs::exists(file));
}

} // namespace
} // namespace crunch
#endif
