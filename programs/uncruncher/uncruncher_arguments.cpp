// uncruncher_arguments - what the uncruncher's command line asks for: uncruncher [OPTION]... INPUT OUTPUT
// SPDX-License-Identifier: Zlib
#include "uncruncher_arguments.h"

#include "common_option.h"

namespace crunch {

UncruncherArguments parseUncruncherArguments(const std::vector<std::string>& arguments)
{
    UncruncherArguments parsed;
    auto next = arguments.begin();
    for (; next != arguments.end(); ++next) {
        const CommonOption common = commonOption(*next);
        if (common == CommonOption::Help) {
            parsed.action = UncruncherAction::Help;
            return parsed;
        }
        if (common == CommonOption::Version) {
            parsed.action = UncruncherAction::Version;
            return parsed;
        }
        if (common == CommonOption::EndOfOptions) {
            ++next;
            break;
        }
        if (*next != "--stats" || parsed.stats) {
            break;
        }
        parsed.stats = true;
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
