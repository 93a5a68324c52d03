// label_file - the symbol addresses ld65 writes with -Ln (VICE label format)
// SPDX-License-Identifier: Zlib
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Reads lines of the form "al 00FE1B .name"; other lines are ignored.
class LabelFile {
public:
    enum class Status { ok, unreadable };

    [[nodiscard]] Status load(const std::string &path);
    // The address of a symbol, or nothing when the file does not name it.
    [[nodiscard]] std::optional<std::uint16_t> find(const std::string &name) const;

private:
    std::map<std::string, std::uint16_t> addresses_;
};
