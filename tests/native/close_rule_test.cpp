/*
 * Checks whether closing a window hides it or really closes it, as close_rule decides from the
 * close_to_tray setting in the database that AppState names. Whatever is not exactly the text
 * true, including a missing row or an unreadable database, gives Close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "close_rule.h"
#include "db/settings.h"
#include "support/temp_db.h"

using namespace quorvel;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;

TEST(CloseRule, HidesOnlyForExactlyTrue)
{
    struct Case {
        std::optional<char const*> value; // nothing: no row
        CloseOutcome outcome;
    };
    Case const cases[] = {
        { "true", CloseOutcome::Hide },
        { "false", CloseOutcome::Close },
        { "TRUE", CloseOutcome::Close },
        { " true", CloseOutcome::Close },
        { "", CloseOutcome::Close },
        { std::nullopt, CloseOutcome::Close },
    };
    for (auto const& c : cases) {
        // Each case has its own database, so no value is left over from the case before.
        TempDb file;
        auto db = file.connect();
        // A missing row is made by deleting it, which works whether or not a new database starts
        // with one.
        if (c.value)
            ASSERT_TRUE(db::write_setting(db, "close_to_tray", *c.value));
        else
            ASSERT_TRUE(db.exec("DELETE FROM settings WHERE key = 'close_to_tray'"));
        EXPECT_EQ(close_rule(AppState { file.path() }), c.outcome) << c.value.value_or("(no row)");
    }
}

TEST(CloseRule, ADatabaseThatCannotBeReadLetsTheWindowClose)
{
    TempDir dir;
    // A folder where the database file should be: it cannot be opened.
    EXPECT_EQ(close_rule(AppState { dir.path().string() }), CloseOutcome::Close);

    // A file that is no database: the setting cannot be read.
    auto const junk = dir.path() / "junk.db";
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before close_rule opens the file.
        std::ofstream(junk) << "not a database, just text that is long enough to have a header";
    }
    EXPECT_EQ(close_rule(AppState { junk.string() }), CloseOutcome::Close);
}
