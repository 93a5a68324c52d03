// output_target - where an output's bytes go: the file behind its links, and whether it is replaced or written in place.
// SPDX-License-Identifier: Zlib
#include "output_target.h"

#include "native_file.h"

#include <string>
#include <system_error>

namespace crunch {

namespace fs = std::filesystem;

namespace {

// Systems give up opening a path after about this many links.
constexpr int maxLinksFollowed = 40;

bool isProcessFileName(const fs::path& path)
{
    if (!path.is_absolute()) {
        return false;
    }
    auto part = path.begin();
    return ++part != path.end() && *part == "proc";
}

// The kind of the file at the end of a followed chain, checked against what the system itself
// finds at the original name.
OutputTarget confirmed(const fs::path& original, const fs::path& end, fs::file_type endType)
{
    std::error_code error;
    if (endType == fs::file_type::regular && fs::equivalent(original, end, error)) {
        return {OutputKind::Regular, end};
    }
    if (endType == fs::file_type::not_found && fs::status(original, error).type() == fs::file_type::not_found) {
        return {OutputKind::Absent, end};
    }
    return {OutputKind::InPlace, original};
}

} // namespace

OutputTarget findOutputTarget(const fs::path& path)
{
    fs::path current = path;
    for (int links = 0; links <= maxLinksFollowed; ++links) {
        if (isProcessFileName(current) || isNamedDevice(current)) {
            break;
        }
        std::error_code error;
        const fs::file_status status = fs::symlink_status(current, error);
        if (status.type() != fs::file_type::symlink) {
            return confirmed(path, current, status.type());
        }
        const fs::path target = fs::read_symlink(current, error);
        if (error) {
            break;
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    return {OutputKind::InPlace, path};
}

fs::path temporaryName(const fs::path& file, int attempt)
{
    fs::path name = file;
    name += attempt == 0 ? fs::path(".tmp") : fs::path(".tmp" + std::to_string(attempt));
    return name;
}

} // namespace crunch
