// uncruncher_arguments - what the uncruncher's command line asks for: uncruncher [OPTION]... INPUT OUTPUT
// SPDX-License-Identifier: Zlib
#include "uncruncher_arguments.h"

#include "common_option.h"
#include "standard_stream.h"

namespace crunch {

// Sorts the command line into an action, the --stats flag and two file names. Help and version
// return first, so they need no file names.
UncruncherArguments parseUncruncherArguments(const std::vector<std::string>& arguments)
{
    UncruncherArguments parsed;
    // next is taken by value because --stats has no value to step over.
    const OptionsEnd options = readOptions(arguments, [&parsed](auto next, auto) {
        if (*next != "--stats" || parsed.stats) {
            return false;
        }
        parsed.stats = true;
        return true;
    });
    if (options.stop == CommonOption::Help) {
        parsed.action = UncruncherAction::Help;
        return parsed;
    }
    if (options.stop == CommonOption::Version) {
        parsed.action = UncruncherAction::Version;
        return parsed;
    }
    // Guards the two index reads below: a lone "in" leaves a distance of 1 and becomes Usage,
    // while further names are ignored.
    if (arguments.end() - options.files < 2) {
        parsed.action = UncruncherAction::Usage;
        return parsed;
    }
    parsed.input = options.files[0];
    parsed.output = options.files[1];
    return parsed;
}

bool UncruncherArguments::writesStandardOutput() const
{
    return action == UncruncherAction::Expand && output == standardStreamName;
}

} // namespace crunch
