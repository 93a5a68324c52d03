// cruncher - command line: cruncher [--optimal] FILE...
//
// Only a first argument spelled exactly --optimal is an option; every other argument is a path
// (./--optimal names a file). With the option and no file the run is the same as with no
// arguments at all.
#include "console_messages.h"
#include "console_session.h"
#include "interrupt_cleanup.h"
#include "cruncher.h"

#include <cstring>
#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    // From here on argv holds UTF-8 on every system, and what is printed keeps its bytes.
    crunch::ConsoleSession console(argc, argv);
    argc = console.argumentCount();
    argv = console.arguments();
    crunch::installInterruptCleanup();
    const bool optimal = argc >= 2 && std::strcmp(argv[1], "--optimal") == 0;
    const int firstPath = optimal ? 2 : 1;
    if (argc <= firstPath) {
        std::cout << "Nothing to compress!!" << std::flush;
        return 0;
    }
    try {
        crunch::Cruncher cruncher(optimal ? crunch::CrunchMode::Optimal : crunch::CrunchMode::Lookahead);
        for (int i = firstPath; i < argc; ++i) {
            if (cruncher.crunchFile(argv[i]) != 0) {
                return 1;
            }
        }
        return 0;
    } catch (const std::bad_alloc&) {
        std::cout << crunch::outOfMemoryMessage << std::endl;
        return 1;
    }
}
