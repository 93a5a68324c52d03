// cruncher - crunches one file at a time into FILE.pck and reports its size.
#pragma once

#include "crunch_writer.h"
#include "loaded_file.h"

#include <cstdint>
#include <span>
#include <string>

namespace crunch {

enum class CrunchMode {
    Lookahead,  // the depth-limited search: the stream every build has always written
    Optimal,    // the smallest stream the format allows
};

class Cruncher {
public:
    explicit Cruncher(CrunchMode crunchMode = CrunchMode::Lookahead) : mode(crunchMode) {}

    // Crunches path into path + ".pck" and prints the report. 0 on success, -1 on failure:
    // the input could not be loaded (message printed), the output could not be opened or is the
    // input itself under another name (nothing printed), or writing failed (message printed, an
    // existing output left as it was).
    [[nodiscard]] std::int32_t crunchFile(const std::string& path);

    // Loads the input, printing the message of a failure followed by a line end.
    [[nodiscard]] std::int32_t load(const std::string& path);

    // Writes the tokens of the whole input (not the end marker) in this cruncher's mode and
    // returns their total cost in bits.
    [[nodiscard]] std::int64_t crunchTokens(std::span<const std::uint8_t> bytes, CrunchWriter& writer);

private:
    [[nodiscard]] static std::int64_t crunchWithSearch(std::span<const std::uint8_t> bytes, CrunchWriter& writer);

    LoadedFile input;
    CrunchMode mode;
};

} // namespace crunch
