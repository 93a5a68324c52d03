// interrupt_cleanup_posix - the interrupt cleanup with POSIX signals.
// SPDX-License-Identifier: Zlib
#include "interrupt_cleanup.h"

#include <atomic>
#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace crunch {

namespace {

constexpr int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler, so a plain lock-free pointer: no lock, no allocation, no copy.
std::atomic<const char*> registeredPath{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

sigset_t heldSignalsBefore;
int heldDepth = 0;

sigset_t cleanupSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : cleanupSignals) {
        sigaddset(&set, signalNumber);
    }
    return set;
}

extern "C" void removeRegisteredFileAndStop(int signalNumber)
{
    const char* path = registeredPath.load();
    if (path != nullptr) {
        ::unlink(path);
    }
    // SA_RESETHAND has put back the default action, so the signal raised again ends the
    // program as soon as this handler returns and unblocks it.
    ::raise(signalNumber);
}

} // namespace

void installInterruptCleanup()
{
    struct sigaction action {};
    action.sa_handler = removeRegisteredFileAndStop;
    action.sa_mask = cleanupSignalSet();  // one cleanup at a time
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int signalNumber : cleanupSignals) {
        struct sigaction previous {};
        if (::sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signalNumber, &action, nullptr);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

void registerInterruptCleanup(const std::filesystem::path& path) { registeredPath.store(path.c_str()); }

void clearInterruptCleanup() { registeredPath.store(nullptr); }

InterruptsHeld::InterruptsHeld()
{
    if (heldDepth++ == 0) {
        const sigset_t held = cleanupSignalSet();
        ::sigprocmask(SIG_BLOCK, &held, &heldSignalsBefore);
    }
}

InterruptsHeld::~InterruptsHeld()
{
    if (--heldDepth == 0) {
        ::sigprocmask(SIG_SETMASK, &heldSignalsBefore, nullptr);
    }
}

} // namespace crunch
