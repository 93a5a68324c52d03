// cruncher - crunches one file at a time into FILE.pck and reports its size.
// SPDX-License-Identifier: Zlib
#pragma once

#include "crunch/crunch.h"
#include "loaded_file.h"

#include <string>

namespace crunch {

class Cruncher {
public:
    explicit Cruncher(Mode crunchMode = Mode::Lookahead) : mode(crunchMode) {}

    // Crunches path into path + ".pck" and prints the report. Returns the exit status for this
    // file: 0 when it was crunched, 1 when the input could not be loaded (message printed), the
    // output could not be opened or is the input itself under another name (nothing printed),
    // memory ran out or writing failed (message printed; an existing output is left as it was).
    [[nodiscard]] int crunchFile(const std::string& path);

private:
    // Loads the input, printing the message of a failure followed by a line end.
    [[nodiscard]] bool load(const std::string& path);

    LoadedFile input;
    Mode mode;
};

} // namespace crunch
