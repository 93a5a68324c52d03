// cruncher - command line: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#include "console_messages.h"
#include "console_session.h"
#include "crunch/crunch.h"
#include "cruncher.h"
#include "cruncher_arguments.h"
#include "interrupt_cleanup.h"

#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    // From here on argv holds UTF-8 on every system, and what is printed keeps its bytes.
    crunch::ConsoleSession console(argc, argv);
    argc = console.argumentCount();
    argv = console.arguments();
    crunch::installInterruptCleanup();
    try {
        const crunch::CruncherArguments arguments = crunch::parseCruncherArguments({argv + 1, argv + argc});
        if (arguments.action == crunch::CruncherAction::Help) {
            std::cout << crunch::cruncherUsage << std::flush;
            return 0;
        }
        if (arguments.action == crunch::CruncherAction::Version) {
            std::cout << "cruncher " << crunch::version() << std::endl;
            return 0;
        }
        if (arguments.files.empty()) {
            std::cout << "Nothing to compress!!" << std::flush;
            return 0;
        }
        crunch::Cruncher cruncher(arguments.mode);
        for (const std::string& file : arguments.files) {
            if (cruncher.crunchFile(file) != 0) {
                return 1;
            }
        }
        return 0;
    } catch (const std::bad_alloc&) {
        std::cout << crunch::outOfMemoryMessage << std::endl;
        return 1;
    }
}
