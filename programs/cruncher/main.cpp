// cruncher - command line: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#include "cruncher.h"
#include "cruncher_arguments.h"
#include "program_main.h"
#include "progress_display.h"

#include <ostream>

namespace {

// Carries out what the command line asked for and turns it into the exit status. main gives
// runProgram the parser and crunchAll; help, version and misuse are answered before a Cruncher
// exists, and an empty file list prints its message with status 0.
int crunchAll(const crunch::CruncherArguments& arguments, std::ostream& messages)
{
    switch (arguments.action) {
    case crunch::CruncherAction::Help:
        return crunch::printHelp(crunch::cruncherUsage);
    case crunch::CruncherAction::Version:
        return crunch::printVersion("cruncher");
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
    // The braces fill CrunchOptions by position: mode, stats, verify, progress. The last three are
    // all bool, so reordering those fields would swap options without a compile error.
    crunch::Cruncher cruncher(
        {arguments.mode, arguments.stats, arguments.verify, crunch::standardErrorIsTerminal()}, messages);
    return crunch::crunchFiles(cruncher, arguments);
}

} // namespace

int main(int argc, char** argv)
{
    return crunch::runProgram(argc, argv, crunch::parseCruncherArguments, crunchAll);
}
