// cruncher - command line: cruncher FILE...
#include "console_messages.h"
#include "cruncher.h"

#include <iostream>
#include <new>

// Crunches the named files in order through one shared Cruncher; a run without arguments still
// exits with 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cout << "Nothing to compress!!" << std::flush;
        return 0;
    }
    try {
        crunch::Cruncher cruncher;
        for (int i = 1; i < argc; ++i) {
            // The first nonzero result ends the run, so later files are not processed.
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
