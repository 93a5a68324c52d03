// output_channel - where a program's output goes: a named file, complete or absent, or standard output.
// SPDX-License-Identifier: Zlib
#include "output_channel.h"

#include <cstdio>

namespace crunch {

bool OutputChannel::open(const std::string& name)
{
    writeFailed = false;
    standardOutput = name == standardStreamName;
    // For "-" the short circuit never reaches file, so no file of that name is created.
    return standardOutput || file.open(name);
}

void OutputChannel::write(const std::uint8_t* bytes, std::size_t count)
{
    if (!standardOutput) {
        file.write(bytes, count);
        return;
    }
    // A short count fails too: 10 of 16 bytes taken sets the flag, and later writes are skipped so
    // that nothing follows the gap.
    if (!writeFailed && std::fwrite(bytes, 1, count, stdout) != count) {
        writeFailed = true;
    }
}

CloseOutcome OutputChannel::close(const OutputCheck& check)
{
    if (!standardOutput) {
        return file.close(check);
    }
    // fwrite may only have filled the buffer, so a full disk can first show in this flush, which
    // therefore precedes the check.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || writeFailed) {
        return CloseOutcome::Failed;
    }
    return check({}) ? CloseOutcome::Done : CloseOutcome::Refused;
}

bool OutputChannel::close()
{
    // This check accepts everything, so false can only mean Failed.
    return close([](const std::filesystem::path&) { return true; }) == CloseOutcome::Done;
}

void OutputChannel::discard()
{
    if (!standardOutput) {
        file.discard();
    }
}

} // namespace crunch
