/*
 * Checks where prepare_data_folder puts the data folder and what path it answers. It makes a
 * folder named by product::ID below the user folder, or below the working folder when it is given
 * none, and answers the path of quorvel.db in it. The path then goes to the database layer, which
 * shows that it can be opened as it stands.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/product.h"
#include "data_folder.h"
#include "db/connection.h"
#include "db/schema.h"
#include "db/settings.h"
#include "support/temp_db.h"

using quorvel::path_from_utf8;
using quorvel::path_to_utf8;
using quorvel::prepare_data_folder;
using quorvel::testing::TempDir;
namespace fs = std::filesystem;

TEST(DataFolder, IsMadeUnderTheUsersFolderEvenWithLettersBeyondAscii)
{
    TempDir dir;
    // A user folder named with letters no single code page holds.
    std::string const user_folder = path_to_utf8(dir.path()) + "/Zo\xC3\xAB \xC3\x85gren/\xE6\x97\xA5\xE6\x9C\xAC";
    auto const db_path = prepare_data_folder(user_folder);
    ASSERT_TRUE(db_path) << db_path.error();
    EXPECT_EQ(path_from_utf8(*db_path), path_from_utf8(user_folder) / quorvel::product::ID / "quorvel.db");
    EXPECT_TRUE(fs::is_directory(path_from_utf8(user_folder) / quorvel::product::ID));

    // The database opens there and keeps what is written.
    {
        auto connection = quorvel::db::Connection::open(*db_path);
        ASSERT_TRUE(connection) << connection.error();
        ASSERT_TRUE(quorvel::db::init_database(*connection));
    }
    EXPECT_TRUE(fs::is_regular_file(path_from_utf8(*db_path)));
    auto reopened = quorvel::db::open_connection(*db_path);
    ASSERT_TRUE(reopened) << reopened.error();
    // Nothing in this test writes the setting, so "true" was put there by init_database through
    // the first connection and read back through the second.
    EXPECT_EQ(quorvel::db::read_setting(*reopened, "close_to_tray").value(), "true");
}

TEST(DataFolder, WithoutAUserFolderItIsMadeInTheWorkingFolder)
{
    TempDir dir;
    auto const before = fs::current_path();
    // The working folder belongs to the whole process. It is put back right after the call and
    // before the first ASSERT, which could otherwise leave the test early and the later tests in
    // the wrong folder.
    fs::current_path(dir.path());
    auto const db_path = prepare_data_folder(std::nullopt);
    fs::current_path(before);
    ASSERT_TRUE(db_path) << db_path.error();
    // The answer stays relative, so the folder itself is looked for through dir.path() below.
    EXPECT_EQ(path_from_utf8(*db_path), fs::path(".") / quorvel::product::ID / "quorvel.db");
    EXPECT_TRUE(fs::is_directory(dir.path() / quorvel::product::ID));
}

TEST(DataFolder, AFileInTheWayIsReportedWithTheFolder)
{
    TempDir dir;
    std::string const user_folder = path_to_utf8(dir.path() / "taken");
    {
        std::ofstream(dir.path() / "taken") << "a file";
    }
    auto const db_path = prepare_data_folder(user_folder);
    ASSERT_FALSE(db_path);
    // What follows the colon is the system's own text, so only the start of the message is
    // compared.
    EXPECT_TRUE(db_path.error().starts_with(path_to_utf8(path_from_utf8(user_folder) / quorvel::product::ID) + ": "))
        << db_path.error();
}
