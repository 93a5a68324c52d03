// current_process - this process's id, for names of temporary files that no other run uses.
// SPDX-License-Identifier: Zlib
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace crunch::testing {

[[nodiscard]] inline long currentProcessId()
{
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

} // namespace crunch::testing
