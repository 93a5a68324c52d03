// uncruncher - command line: uncruncher inputfile outputfile
#include "console_messages.h"
#include "console_session.h"
#include "interrupt_cleanup.h"
#include "decruncher.h"

#include <iostream>
#include <new>

int main(int argc, char** argv)
{
    // From here on argv holds UTF-8 on every system, and what is printed keeps its bytes.
    crunch::ConsoleSession console(argc, argv);
    argc = console.argumentCount();
    argv = console.arguments();
    crunch::installInterruptCleanup();
    if (argc < 3) {
        std::cout << "Nothing to decompress!!" << std::endl
                  << "Usage:" << std::endl
                  << "uncruncher inputfile outputfile" << std::endl;
        return 1;
    }
    try {
        crunch::Decruncher decruncher;
        return decruncher.decrunch(argv[1], argv[2]);
    } catch (const std::bad_alloc&) {
        std::cout << crunch::outOfMemoryMessage << std::endl;
        return 1;
    }
}
