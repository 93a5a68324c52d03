// standard_input_test - reading an input of unknown size to its end, within the size limit.
// SPDX-License-Identifier: Zlib
#include "loaded_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace crunch {
namespace {

// An anonymous temporary file holding bytes, read from its start, as a pipe would deliver them.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> sourceOf(const std::string& bytes)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
    if (file) {
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
        std::rewind(file.get());
    }
    return file;
}

std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    }
    return bytes;
}

TEST(StandardInput, ReadsEverythingUpToTheLimitAndRefusesOneByteMore)
{
    // Sizes around the first buffer's 64 KiB and its doublings.
    const struct {
        std::size_t size;
        std::int64_t limit;
        LoadStatus status;
    } rows[] = {
        {0, 0, LoadStatus::Ok},           {1, 0, LoadStatus::TooLarge},
        {3, 3, LoadStatus::Ok},           {4, 3, LoadStatus::TooLarge},
        {65536, 65536, LoadStatus::Ok},   {65537, 65536, LoadStatus::TooLarge},
        {65537, 1 << 20, LoadStatus::Ok}, {300000, 299999, LoadStatus::TooLarge},
        {300000, 300000, LoadStatus::Ok},
    };
    for (const auto& row : rows) {
        const std::string bytes = patterned(row.size);
        auto source = sourceOf(bytes);
        ASSERT_TRUE(source);
        LoadedFile file;
        EXPECT_EQ(file.readAll(source.get(), row.limit), row.status)
            << row.size << " bytes, limit " << row.limit;
        if (row.status == LoadStatus::Ok) {
            EXPECT_EQ(std::string(file.bytes().begin(), file.bytes().end()), bytes) << row.size;
        } else {
            EXPECT_EQ(file.size, 0) << "a refused input leaves nothing loaded";
        }
    }
}

} // namespace
} // namespace crunch
