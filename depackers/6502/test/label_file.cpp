// label_file - the symbol addresses ld65 writes with -Ln (VICE label format)
// SPDX-License-Identifier: Zlib
#include "label_file.h"

#include <fstream>
#include <sstream>

// Turns label lines into a map from symbol name to 16-bit address, which find() searches, so
// load() must come first.
LabelFile::Status LabelFile::load(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        return Status::unreadable;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind, hex, name;
        // The size check comes before name[0] and also drops a lone dot, which would leave an
        // empty name.
        if (!(fields >> kind >> hex >> name) || kind != "al" || name.size() < 2 || name[0] != '.')
            continue;
        // "al 00FE1B .name" stores 0xFE1B under "name"; a repeated name keeps its last address.
        addresses_[name.substr(1)] = static_cast<std::uint16_t>(std::stoul(hex, nullptr, 16));
    }
    return Status::ok;
}

std::optional<std::uint16_t> LabelFile::find(const std::string &name) const
{
    auto it = addresses_.find(name);
    if (it == addresses_.end())
        return std::nullopt;
    return it->second;
}
