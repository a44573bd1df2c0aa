/*
 * Reads and writes settings in a database that already holds the defaults, and checks how missing
 * keys, NULL values and refused writes are reported.
 */
#include <gtest/gtest.h>

#include "db/settings.h"
#include "support/temp_db.h"

using namespace quorvel::db;
using quorvel::testing::TempDb;

TEST(Settings, ReadWriteAndUnknownKeys)
{
    TempDb file;
    Connection db = file.connect();
    // Two layers: the read succeeds, and the optional inside it is empty because the key has no
    // row.
    EXPECT_EQ(read_setting(db, "user_name").value(), std::nullopt);
    EXPECT_EQ(read_setting(db, "close_to_tray").value(), "true");

    ASSERT_TRUE(write_setting(db, "theme", "dark"));
    ASSERT_TRUE(write_setting(db, "not_a_known_key", ""));
    ASSERT_TRUE(write_setting(db, "", "empty key"));
    auto const all = read_all_settings(db);
    ASSERT_TRUE(all) << all.error();
    EXPECT_EQ(all->at("theme"), "dark");
    EXPECT_EQ(all->at("not_a_known_key"), "");
    EXPECT_EQ(all->at(""), "empty key");
    // The defaults and the two new keys.
    EXPECT_EQ(all->size(), SETTINGS.size() + 2);
}

TEST(Settings, NullValuesAreLeftOutOfTheMapAndFailASingleRead)
{
    TempDb file;
    Connection db = file.connect();
    ASSERT_TRUE(db.exec("INSERT INTO settings (key, value) VALUES ('broken', NULL)"));
    EXPECT_FALSE(read_all_settings(db)->contains("broken"));
    // A NULL value is an error here and not an empty optional, so it stays distinct from a missing
    // key; the map read above skips it and still succeeds.
    auto const one = read_setting(db, "broken");
    ASSERT_FALSE(one);
    EXPECT_EQ(one.error(), "Invalid column type Null at index: 0, name: value");
}

TEST(Settings, AFailedWriteNamesTheOperation)
{
    TempDb file;
    Connection db = file.connect();
    ASSERT_TRUE(
        db.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'read-only'); END;"));
    auto const written = write_setting(db, "theme", "dark");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "Failed to save setting: read-only");
    // ABORT takes back the statement it stops, so the default is still there.
    EXPECT_EQ(read_setting(db, "theme").value(), "system");
}
