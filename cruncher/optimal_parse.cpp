// optimal_parse - the smallest stream the format allows, by shortest path over all token choices.
#include "optimal_parse.h"

namespace crunch {

std::int64_t OptimalParse::crunch(std::span<const std::uint8_t>, CrunchWriter&)
{
    return 0;  // not built yet
}

} // namespace crunch
