// native_file_windows - the output file calls on Windows.
// SPDX-License-Identifier: Zlib
//
// Files are opened with CreateFileW, so that names are UTF-16 whatever the ANSI code page, and
// then held as C runtime descriptors, as on POSIX. Every file is opened with delete sharing:
// the interrupt cleanup may then delete a temporary file that is still open (it goes when the
// last handle closes), and another program's delete sharing decides whether a file it holds
// open can be replaced.
#include "native_file.h"

#include <algorithm>

#include <fcntl.h>
#include <io.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace crunch {

namespace {

// WriteFile takes a 32-bit count; smaller calls keep every count in range.
constexpr std::size_t largestWriteBytes = std::size_t{1} << 30;

int descriptorFor(HANDLE handle)
{
    if (handle == INVALID_HANDLE_VALUE) {
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
    }
    return descriptor;
}

HANDLE openForWriting(const std::filesystem::path& path, DWORD disposition)
{
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

NativeFile::~NativeFile()
{
    if (descriptor >= 0) {
        _close(descriptor);
    }
}

bool NativeFile::openTruncating(const std::filesystem::path& path)
{
    // Devices such as NUL take no truncation (CREATE_ALWAYS fails on some), so only a file on
    // disk is cut to nothing, as O_TRUNC does.
    const HANDLE handle = openForWriting(path, OPEN_ALWAYS);
    if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK && !SetEndOfFile(handle)) {
        CloseHandle(handle);
        return false;
    }
    descriptor = descriptorFor(handle);
    return descriptor >= 0;
}

CreateStatus NativeFile::createNew(const std::filesystem::path& path)
{
    const HANDLE handle = openForWriting(path, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? CreateStatus::NameTaken
                                                                            : CreateStatus::Failed;
    }
    descriptor = descriptorFor(handle);
    return descriptor >= 0 ? CreateStatus::Created : CreateStatus::Failed;
}

void NativeFile::copyPermissionsFrom(const std::filesystem::path&)
{
    // A new file takes its access rights from its folder, as the one it replaces did; the only
    // permission bit, read-only, is never set on a file this process may replace (mayWrite).
}

bool NativeFile::write(const std::uint8_t* bytes, std::size_t count)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes, static_cast<DWORD>(std::min(count, largestWriteBytes)), &written, nullptr) ||
            written == 0) {
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

bool NativeFile::close()
{
    const int result = _close(descriptor);
    descriptor = -1;
    return result == 0;
}

bool isNamedDevice(const std::filesystem::path& path)
{
    // Opening for no access at all reads nothing and is allowed on folders and devices alike.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool device = GetFileType(handle) != FILE_TYPE_DISK;
    CloseHandle(handle);
    return device;
}

bool mayWrite(const std::filesystem::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

} // namespace crunch
