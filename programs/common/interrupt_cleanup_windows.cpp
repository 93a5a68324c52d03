// interrupt_cleanup_windows - the interrupt cleanup with a console control handler.
// SPDX-License-Identifier: Zlib
//
// Ctrl+C, Ctrl+Break and closing the console window call the handler on a thread of its own.
// It deletes the registered file (still open, it goes when the process's handles close: see
// native_file_windows.cpp) and then lets the default handling end the program. A lock stands in
// for the blocked signals of POSIX: while the program holds it, the handler waits.
#include "interrupt_cleanup.h"

#include <atomic>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace crunch {

namespace {

std::atomic<const wchar_t*> registeredPath{nullptr};

// Entered by InterruptsHeld and by the handler; a critical section may be entered again by the
// thread that holds it, as nested InterruptsHeld do.
struct HeldLock {
    HeldLock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
};

CRITICAL_SECTION& heldLock()
{
    static HeldLock lock;
    return lock.section;
}

BOOL WINAPI removeRegisteredFileAndStop(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
        return FALSE;
    }
    EnterCriticalSection(&heldLock());
    const wchar_t* path = registeredPath.load();
    if (path != nullptr) {
        DeleteFileW(path);
    }
    // Not handled: the next handler, the system's, ends the program. The lock stays held so
    // that the program writes nothing more under the registered name.
    return FALSE;
}

} // namespace

void installInterruptCleanup()
{
    static_cast<void>(heldLock());
    SetConsoleCtrlHandler(removeRegisteredFileAndStop, TRUE);
}

void registerInterruptCleanup(const std::filesystem::path& path) { registeredPath.store(path.c_str()); }

void clearInterruptCleanup() { registeredPath.store(nullptr); }

InterruptsHeld::InterruptsHeld() { EnterCriticalSection(&heldLock()); }

InterruptsHeld::~InterruptsHeld() { LeaveCriticalSection(&heldLock()); }

} // namespace crunch
