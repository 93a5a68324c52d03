// native_file_posix - the output file calls on POSIX systems.
// SPDX-License-Identifier: Zlib
#include "native_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace crunch {

namespace {
// The permissions an ordinary open gives a new file, before the user's umask takes its share.
constexpr mode_t newFileMode = 0666;
// Linux moves at most about 2 GiB per write call; smaller calls keep every count in range.
constexpr std::size_t largestWriteBytes = std::size_t{1} << 30;
} // namespace

NativeFile::~NativeFile()
{
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

bool NativeFile::openTruncating(const std::filesystem::path& path)
{
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, newFileMode);
    return descriptor >= 0;
}

CreateStatus NativeFile::createNew(const std::filesystem::path& path)
{
    descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, newFileMode);
    if (descriptor >= 0) {
        return CreateStatus::Created;
    }
    return errno == EEXIST ? CreateStatus::NameTaken : CreateStatus::Failed;
}

void NativeFile::copyPermissionsFrom(const std::filesystem::path& model)
{
    struct stat modelStatus {};
    if (::stat(model.c_str(), &modelStatus) != 0) {
        return;
    }
    // Owner first: changing the owner clears the set-user-ID and set-group-ID bits.
    [[maybe_unused]] const int owned = ::fchown(descriptor, modelStatus.st_uid, modelStatus.st_gid);
    [[maybe_unused]] const int moded = ::fchmod(descriptor, modelStatus.st_mode & 07777);
}

bool NativeFile::write(const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, std::min(count, largestWriteBytes));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool NativeFile::close()
{
    const int result = ::close(descriptor);
    descriptor = -1;
    return result == 0;
}

bool isNamedDevice(const std::filesystem::path&) { return false; }

bool mayWrite(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

} // namespace crunch
