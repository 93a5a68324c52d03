// interrupt_cleanup - removes the output being written when the program is interrupted, hung up or terminated.
// SPDX-License-Identifier: Zlib
//
// An output is written under a temporary name and renamed into place when complete (see
// output_file.h). A program that ends by SIGINT, SIGTERM or SIGHUP while it writes must not
// leave that temporary file behind: the handler installed here removes the one registered file
// and then lets the signal end the program as it would have, so the exit status still tells
// which signal it was. Nothing can run at SIGKILL; the temporary name is then all that is left.
//
// The handler only calls functions that are safe in a signal handler, on a path built before
// it was registered. interrupt_cleanup_posix.cpp implements this with POSIX signals; another
// system supplies its own file with the same contract.
#pragma once

#include <filesystem>

namespace crunch {

// For a program's start: SIGINT, SIGTERM and SIGHUP remove the registered file before they end
// the program (a signal the program was started with ignored stays ignored, as for nohup), and
// SIGXFSZ is ignored, so that a file-size limit makes a write fail instead of killing the
// program. A library user that skips this gets no handlers and no changed signal actions.
void installInterruptCleanup();

// Makes path the file the handlers remove; path must stay unchanged and alive until
// clearInterruptCleanup(). One file at a time: a new registration replaces the previous one.
// Call both while an InterruptsHeld lives, so that no signal finds the file made but not yet
// registered, or renamed but still registered.
void registerInterruptCleanup(const std::filesystem::path& path);
void clearInterruptCleanup();

// While one lives, SIGINT, SIGTERM and SIGHUP wait, and are acted on when the last one ends.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

} // namespace crunch
