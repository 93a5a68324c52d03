// uncruncher - command line: uncruncher [OPTION]... INPUT OUTPUT
// SPDX-License-Identifier: Zlib
#include "console_messages.h"
#include "console_session.h"
#include "crunch/crunch.h"
#include "decruncher.h"
#include "interrupt_cleanup.h"
#include "uncruncher_arguments.h"

#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    // From here on argv holds UTF-8 on every system, and what is printed keeps its bytes.
    crunch::ConsoleSession console(argc, argv);
    argc = console.argumentCount();
    argv = console.arguments();
    crunch::installInterruptCleanup();
    std::ostream* messages = &std::cout;
    try {
        const crunch::UncruncherArguments arguments =
            crunch::parseUncruncherArguments({argv + 1, argv + argc});
        // Text never mixes with the data on standard output.
        if (arguments.action == crunch::UncruncherAction::Expand &&
            arguments.output == crunch::standardStreamName) {
            messages = &std::cerr;
        }
        switch (arguments.action) {
        case crunch::UncruncherAction::Help:
            std::cout << crunch::uncruncherHelp << std::flush;
            return 0;
        case crunch::UncruncherAction::Version:
            std::cout << "uncruncher " << crunch::version() << std::endl;
            return 0;
        case crunch::UncruncherAction::Usage:
            std::cout << crunch::uncruncherUsage << std::flush;
            return 1;
        case crunch::UncruncherAction::Expand:
            break;
        }
        crunch::Decruncher decruncher(arguments.stats, *messages);
        return decruncher.decrunch(arguments.input, arguments.output);
    } catch (const std::bad_alloc&) {
        *messages << crunch::outOfMemoryMessage << std::endl;
        return 1;
    }
}
