// loaded_file_test - whole-file loading of empty, missing and non-regular paths.
// SPDX-License-Identifier: Zlib
#include "current_process.h"
#include "loaded_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace crunch {
namespace {

namespace fs = std::filesystem;

// Checks that loading a whole file replaces what a LoadedFile held before, and that a failed load
// changes none of it. The fixture gives each process its own temporary folder with an empty file,
// a three-byte file and a subfolder, and removes it after each test. Both tests load the three
// bytes first, so stale or cleared fields would show.
class LoadedFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("crunch-load-" + std::to_string(testing::currentProcessId()));
        fs::create_directories(folder / "subfolder");
        std::ofstream(folder / "empty", std::ios::binary).close();
        std::ofstream(folder / "three", std::ios::binary) << "xyz";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(LoadedFileTest, EmptyFileLoadsAsSizeZero)
{
    LoadedFile file;
    ASSERT_EQ(file.load((folder / "three").string()), LoadStatus::Ok);
    ASSERT_EQ(file.load((folder / "empty").string()), LoadStatus::Ok);
    EXPECT_EQ(file.size, 0);
    EXPECT_TRUE(file.bytes().empty());
}

TEST_F(LoadedFileTest, FailuresLeaveTheFieldsUntouched)
{
    // One path does not exist and the other is a directory; both must report CannotOpen, and the
    // same buffer pointer must survive.
    for (const char* name : {"missing", "subfolder"}) {
        LoadedFile file;
        ASSERT_EQ(file.load((folder / "three").string()), LoadStatus::Ok);
        const std::uint8_t* before = file.data.get();
        EXPECT_EQ(file.load((folder / name).string()), LoadStatus::CannotOpen) << name;
        EXPECT_EQ(file.data.get(), before) << name;
        EXPECT_EQ(file.size, 3) << name;
        EXPECT_EQ(std::string(file.bytes().begin(), file.bytes().end()), "xyz") << name;
    }
}

} // namespace
} // namespace crunch
