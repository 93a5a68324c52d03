// cruncher - command line: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#include "console_messages.h"
#include "console_session.h"
#include "crunch/crunch.h"
#include "cruncher.h"
#include "cruncher_arguments.h"
#include "interrupt_cleanup.h"
#include "progress_display.h"

#include <iostream>
#include <new>

namespace {

int crunchAll(const crunch::CruncherArguments& arguments, std::ostream& messages)
{
    switch (arguments.action) {
    case crunch::CruncherAction::Help:
        std::cout << crunch::cruncherUsage << std::flush;
        return 0;
    case crunch::CruncherAction::Version:
        std::cout << "cruncher " << crunch::version() << std::endl;
        return 0;
    case crunch::CruncherAction::Misuse:
        messages << arguments.problem << std::endl << crunch::cruncherUsage << std::flush;
        return 1;
    case crunch::CruncherAction::Crunch:
        break;
    }
    if (arguments.files.empty()) {
        messages << "Nothing to compress!!" << std::flush;
        return 0;
    }
    crunch::Cruncher cruncher(
        {arguments.mode, arguments.stats, arguments.verify, crunch::standardErrorIsTerminal()}, messages);
    return crunch::crunchFiles(cruncher, arguments);
}

} // namespace

int main(int argc, char** argv)
{
    // From here on argv holds UTF-8 on every system, and what is printed keeps its bytes.
    crunch::ConsoleSession console(argc, argv);
    argc = console.argumentCount();
    argv = console.arguments();
    crunch::installInterruptCleanup();
    std::ostream* messages = &std::cout;
    try {
        const crunch::CruncherArguments arguments = crunch::parseCruncherArguments({argv + 1, argv + argc});
        // Text never mixes with a stream on standard output.
        if (arguments.streamOnStandardOutput()) {
            messages = &std::cerr;
        }
        return crunchAll(arguments, *messages);
    } catch (const std::bad_alloc&) {
        *messages << crunch::outOfMemoryMessage << std::endl;
        return 1;
    }
}
