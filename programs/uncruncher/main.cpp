// uncruncher - command line: uncruncher [OPTION]... INPUT OUTPUT
// SPDX-License-Identifier: Zlib
#include "decruncher.h"
#include "program_main.h"
#include "progress_display.h"
#include "uncruncher_arguments.h"

#include <iostream>

namespace {

// Carries out the parsed command line of the uncruncher and returns its exit status. main gives
// runProgram the parser and this function; only the Expand action goes on to build a Decruncher,
// which does the work.
int expand(const crunch::UncruncherArguments& arguments, std::ostream& messages)
{
    switch (arguments.action) {
    case crunch::UncruncherAction::Help:
        return crunch::printHelp(crunch::uncruncherHelp);
    case crunch::UncruncherAction::Version:
        return crunch::printVersion("uncruncher");
    case crunch::UncruncherAction::Usage:
        // Goes to standard output directly rather than through messages, and unlike help it ends
        // with status 1.
        std::cout << crunch::uncruncherUsage << std::flush;
        return 1;
    case crunch::UncruncherAction::Expand:
        break;
    }
    crunch::Decruncher decruncher(arguments.stats, crunch::standardErrorIsTerminal(), messages);
    return decruncher.decrunch(arguments.input, arguments.output);
}

} // namespace

int main(int argc, char** argv)
{
    return crunch::runProgram(argc, argv, crunch::parseUncruncherArguments, expand);
}
