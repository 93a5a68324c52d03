// cruncher_arguments - what the cruncher's command line asks for: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#include "cruncher_arguments.h"

#include "common_option.h"

namespace crunch {

CruncherArguments parseCruncherArguments(const std::vector<std::string>& arguments)
{
    CruncherArguments parsed;
    auto next = arguments.begin();
    for (; next != arguments.end(); ++next) {
        const CommonOption common = commonOption(*next);
        if (common == CommonOption::Help) {
            parsed.action = CruncherAction::Help;
            return parsed;
        }
        if (common == CommonOption::Version) {
            parsed.action = CruncherAction::Version;
            return parsed;
        }
        if (common == CommonOption::EndOfOptions) {
            ++next;
            break;
        }
        if (*next != "--optimal" || parsed.mode == Mode::Optimal) {
            break;
        }
        parsed.mode = Mode::Optimal;
    }
    parsed.files.assign(next, arguments.end());
    return parsed;
}

} // namespace crunch
