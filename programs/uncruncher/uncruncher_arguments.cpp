// uncruncher_arguments - what the uncruncher's command line asks for: uncruncher [OPTION]... INPUT OUTPUT
// SPDX-License-Identifier: Zlib
#include "uncruncher_arguments.h"

#include "common_option.h"

namespace crunch {

UncruncherArguments parseUncruncherArguments(const std::vector<std::string>& arguments)
{
    UncruncherArguments parsed;
    auto next = arguments.begin();
    // The uncruncher has no options of its own, so only the first argument can be one.
    if (next != arguments.end()) {
        switch (commonOption(*next)) {
        case CommonOption::Help:
            parsed.action = UncruncherAction::Help;
            return parsed;
        case CommonOption::Version:
            parsed.action = UncruncherAction::Version;
            return parsed;
        case CommonOption::EndOfOptions:
            ++next;
            break;
        case CommonOption::None:
            break;
        }
    }
    if (arguments.end() - next < 2) {
        parsed.action = UncruncherAction::Usage;
        return parsed;
    }
    parsed.input = next[0];
    parsed.output = next[1];
    return parsed;
}

} // namespace crunch
