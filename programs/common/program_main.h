// program_main - what both programs' main() does around their own work.
// SPDX-License-Identifier: Zlib
#pragma once

#include "console_messages.h"
#include "console_session.h"
#include "crunch/crunch.h"
#include "interrupt_cleanup.h"

#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace crunch {

// Runs a program as main() with main()'s argc and argv: the arguments become UTF-8 and the
// interrupt cleanup is installed (console_session.h, interrupt_cleanup.h), parse reads the
// arguments after the program's name, and run does the work with messages going to standard
// output, or to standard error when the arguments write standard output (writesStandardOutput()),
// so that text never mixes with a stream or data there. Returns run's exit status, or 1 after
// "Not enough memory" when memory runs out anywhere.
template <typename Arguments>
[[nodiscard]] int runProgram(int argc, char** argv, Arguments (*parse)(const std::vector<std::string>&),
                             int (*run)(const Arguments&, std::ostream& messages))
{
    // From here on the arguments hold UTF-8 on every system, and what is printed keeps its bytes.
    ConsoleSession console(argc, argv);
    char** words = console.arguments();
    const int count = console.argumentCount();
    installInterruptCleanup();
    std::ostream* messages = &std::cout;
    try {
        const Arguments arguments = parse({words + 1, words + count});
        if (arguments.writesStandardOutput()) {
            messages = &std::cerr;
        }
        return run(arguments, *messages);
    } catch (const std::bad_alloc&) {
        *messages << outOfMemoryMessage << std::endl;
        return 1;
    }
}

// What -h and --help do: the program's usage text on standard output, exit status 0.
[[nodiscard]] inline int printHelp(const char* usage)
{
    std::cout << usage << std::flush;
    return 0;
}

// What -V and --version do: the program's name and version on standard output, exit status 0.
[[nodiscard]] inline int printVersion(const char* program)
{
    std::cout << program << ' ' << version() << std::endl;
    return 0;
}

} // namespace crunch
