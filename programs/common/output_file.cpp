// output_file - a binary output file that is complete under its name or not there at all.
// SPDX-License-Identifier: Zlib
#include "output_file.h"

#include "interrupt_cleanup.h"
#include "output_target.h"
#include "utf8_path.h"

#include <system_error>
#include <utility>

namespace crunch {

namespace {
// Leftovers of killed runs can hold the first names; past this many something else is wrong.
constexpr int maxTemporaryAttempts = 1000;
} // namespace

OutputFile::~OutputFile()
{
    if (file.isOpen() || !temporaryPath.empty()) {
        discard();
    }
}

bool OutputFile::open(const std::string& path)
{
    discard();
    writeFailed = false;
    const OutputTarget target = findOutputTarget(pathFromUtf8(path));
    if (target.kind == OutputKind::InPlace) {
        return file.openTruncating(target.file);
    }
    // Renaming over a file needs only the folder's permission; refuse what an ordinary open of
    // the file itself would refuse.
    if (target.kind == OutputKind::Regular && !mayWrite(target.file)) {
        return false;
    }
    finalPath = target.file;
    return createTemporary(target.kind == OutputKind::Regular);
}

bool OutputFile::createTemporary(bool replacing)
{
    // Held from the create to the registration, so that no signal ends the program between them.
    InterruptsHeld held;
    for (int attempt = 0; attempt < maxTemporaryAttempts; ++attempt) {
        std::filesystem::path candidate = temporaryName(finalPath, attempt);
        const CreateStatus status = file.createNew(candidate);
        if (status == CreateStatus::Failed) {
            return false;
        }
        if (status == CreateStatus::Created) {
            temporaryPath = std::move(candidate);
            registerInterruptCleanup(temporaryPath);
            if (replacing) {
                file.copyPermissionsFrom(finalPath);
            }
            return true;
        }
    }
    return false;
}

void OutputFile::write(const std::uint8_t* bytes, std::size_t count)
{
    if (!writeFailed && !file.write(bytes, count)) {
        writeFailed = true;
    }
}

bool OutputFile::close()
{
    return close([](const std::filesystem::path&) { return true; }) == CloseOutcome::Done;
}

CloseOutcome OutputFile::close(const OutputCheck& check)
{
    if (!file.isOpen()) {
        return CloseOutcome::Failed;
    }
    const bool closed = file.close();
    const bool complete = closed && !writeFailed;
    if (!complete) {
        discard();
        return CloseOutcome::Failed;
    }
    if (!check(temporaryPath)) {
        discard();
        return CloseOutcome::Refused;
    }
    if (temporaryPath.empty() || moveIntoPlace()) {
        return CloseOutcome::Done;
    }
    discard();
    return CloseOutcome::Failed;
}

bool OutputFile::moveIntoPlace()
{
    // Held so that a signal finds either the temporary file registered or the rename done
    // and the registration gone, never a registered name that no longer is ours.
    InterruptsHeld held;
    std::error_code error;
    std::filesystem::rename(temporaryPath, finalPath, error);
    if (error) {
        return false;
    }
    clearInterruptCleanup();
    temporaryPath.clear();
    return true;
}

void OutputFile::discard()
{
    if (file.isOpen()) {
        [[maybe_unused]] const bool closed = file.close();
    }
    if (temporaryPath.empty()) {
        return;
    }
    InterruptsHeld held;
    std::error_code error;
    std::filesystem::remove(temporaryPath, error);
    clearInterruptCleanup();
    temporaryPath.clear();
}

} // namespace crunch
