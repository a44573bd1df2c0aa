// Windows's own ways for a replacement to fail: a file another program holds
// open without letting it be replaced, and one marked read-only. The old
// file must come through whole, with nothing left beside it.

#include <filesystem>

#include <gtest/gtest.h>

#include <windows.h>

#include "base/files.h"
#include "base/paths.h"
#include "base/win32_text.h"
#include "support/fixtures.h"
#include "support/temp_db.h"

using quorvel::path_to_utf8;
using quorvel::replace_file;
using quorvel::testing::read_file;
using quorvel::testing::TempDir;
using quorvel::testing::write_file;
namespace fs = std::filesystem;

namespace {

std::size_t entries_in(fs::path const& folder)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

} // namespace

TEST(WindowsFiles, AFileHeldOpenByAnotherProgramIsKeptWhole)
{
    TempDir dir;
    fs::path const target = dir.path() / "quorvel-backup.json";
    write_file(target, "the previous backup");
    // As an editor might hold it: reading, and sharing only reading.
    HANDLE const held = CreateFileW(
        target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto const replaced = replace_file(path_to_utf8(target), "the new backup");
    CloseHandle(held);

    ASSERT_FALSE(replaced);
    EXPECT_EQ(read_file(target), "the previous backup");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WindowsFiles, AReadOnlyFileIsRefusedAndKept)
{
    TempDir dir;
    fs::path const target = dir.path() / "quorvel-backup.json";
    write_file(target, "the previous backup");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    auto const replaced = replace_file(path_to_utf8(target), "the new backup");
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);

    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error(), quorvel::win32::error_text(ERROR_ACCESS_DENIED));
    EXPECT_EQ(read_file(target), "the previous backup");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(WindowsFiles, AReplacedFileKeepsItsAttributes)
{
    TempDir dir;
    fs::path const target = dir.path() / "quorvel-backup.json";
    write_file(target, "the previous backup");
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(replace_file(path_to_utf8(target), "the new backup"));
    EXPECT_EQ(read_file(target), "the new backup");
    EXPECT_TRUE(GetFileAttributesW(target.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entries_in(dir.path()), 1u);
}
