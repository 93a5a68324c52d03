// cruncher_arguments - what the cruncher's command line asks for: cruncher [OPTION]... FILE...
// SPDX-License-Identifier: Zlib
#include "cruncher_arguments.h"

#include "common_option.h"
#include "standard_stream.h"

#include <algorithm>

namespace crunch {

namespace {

// Reads one option of the cruncher's own into parsed; false when argument is none of them, or
// one given already (then it is the first file name).
bool takeOwnOption(std::vector<std::string>::const_iterator& next,
                   std::vector<std::string>::const_iterator end, CruncherArguments& parsed)
{
    const std::string& argument = *next;
    // A flag already set answers false, which ends the options: in "--stats --stats", the second
    // one is taken as the first file name.
    const auto setOnce = [](bool& flag) {
        if (flag) {
            return false;
        }
        flag = true;
        return true;
    };
    if (argument == "--optimal") {
        // The mode doubles as the record that the option was given, since it starts as Lookahead
        // and only this branch changes it.
        if (parsed.mode == Mode::Optimal) {
            return false;
        }
        parsed.mode = Mode::Optimal;
        return true;
    }
    if (argument == "--stats") {
        return setOnce(parsed.stats);
    }
    if (argument == "--verify") {
        return setOnce(parsed.verify);
    }
    if (argument == "-c" || argument == "--stdout") {
        return setOnce(parsed.toStandardOutput);
    }
    // A second -o fails this test and falls through to the final false, so it becomes a file name.
    if (argument == "-o" && !parsed.output) {
        // True is returned even for the misuse, so that -o itself is not taken for a file; the
        // caller looks at the action afterwards.
        if (next + 1 == end) {
            parsed.action = CruncherAction::Misuse;
            parsed.problem = "-o needs the name of the output";
            return true;
        }
        // next is a reference, so moving it here also moves the reader past the name. The name is
        // taken whatever it looks like: "-o --stats" writes to a file called --stats.
        parsed.output = *++next;
        return true;
    }
    return false;
}

// The combinations that cannot work, checked before anything is read or written.
void refuseMisuse(CruncherArguments& parsed)
{
    const bool oneStreamOnly =
        parsed.output || parsed.toStandardOutput ||
        std::find(parsed.files.begin(), parsed.files.end(), standardStreamName) != parsed.files.end();
    if (parsed.output && parsed.toStandardOutput) {
        parsed.action = CruncherAction::Misuse;
        parsed.problem = "-o and -c exclude each other";
    } else if (oneStreamOnly && parsed.files.size() > 1) {
        parsed.action = CruncherAction::Misuse;
        parsed.problem = "-o, -c and - take one file only";
    }
}

} // namespace

CruncherArguments parseCruncherArguments(const std::vector<std::string>& arguments)
{
    CruncherArguments parsed;
    const OptionsEnd options = readOptions(
        arguments, [&parsed](auto& next, auto end) { return takeOwnOption(next, end, parsed); });
    // Help and version are looked at before any misuse, so "-o a -c --help" still prints the help.
    if (options.stop == CommonOption::Help) {
        parsed.action = CruncherAction::Help;
        return parsed;
    }
    if (options.stop == CommonOption::Version) {
        parsed.action = CruncherAction::Version;
        return parsed;
    }
    // Returns with files still empty, keeping the problem already set for an -o without a name.
    if (parsed.action == CruncherAction::Misuse) {
        return parsed;
    }
    parsed.files.assign(options.files, arguments.end());
    refuseMisuse(parsed);
    return parsed;
}

std::string CruncherArguments::outputFor(const std::string& file) const
{
    // -o is asked first, so a file "-" with "-o x" goes to x and not to standard output.
    if (output) {
        return *output;
    }
    if (toStandardOutput || file == standardStreamName) {
        return standardStreamName;
    }
    return file + ".pck";
}

bool CruncherArguments::writesStandardOutput() const
{
    if (output) {
        return *output == standardStreamName;
    }
    // The size test also guards front(), which must not be called on an empty list.
    return toStandardOutput || (files.size() == 1 && files.front() == standardStreamName);
}

} // namespace crunch
