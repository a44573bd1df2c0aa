/*
 * Tests the tray and close-button rules without a desktop. Fake windows and a fake event sink
 * record what the code under test asks for, and the tests compare that record, including its
 * order. The fake also updates its visibility when a request succeeds, so a second toggle sees the
 * effect of the first. The close rule is tested against real database files, since its answer
 * depends on what can be read from them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/settings.h"
#include "support/temp_db.h"
#include "window_actions.h"

using namespace quorvel;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;

namespace {

// Windows that record every request, by label, and can be told to fail.
class FakeWindows final : public shell::Windows {
public:
    // A label missing from this map is a window that does not exist. The transparent comparator
    // lets exists() look up a string_view without building a string.
    std::map<std::string, bool, std::less<>> visible; // the windows that exist, and whether shown
    bool visibility_fails = false;
    bool requests_fail = false;
    std::vector<std::string> log;

    bool exists(std::string_view label) override { return visible.contains(label); }
    quorvel::Result<void> show(std::string_view label) override { return act("show", label, true); }
    quorvel::Result<void> hide(std::string_view label) override { return act("hide", label, false); }
    quorvel::Result<void> unminimize(std::string_view label) override { return act("unminimize", label); }
    quorvel::Result<void> focus(std::string_view label) override { return act("focus", label); }
    // Not logged, since it is a question and not a request; the expected logs list only actions.
    quorvel::Result<bool> is_visible(std::string_view label) override
    {
        if (visibility_fails)
            return quorvel::failure("cannot tell");
        return visible.at(std::string(label));
    }

private:
    // Logs before it can fail, so refused requests are recorded too. Visibility changes only on
    // success and only for show and hide, which pass a value; at() throws for a window that does
    // not exist instead of creating it.
    quorvel::Result<void> act(char const* what, std::string_view label, std::optional<bool> shown = {})
    {
        log.push_back(std::string(what) + " " + std::string(label));
        if (requests_fail)
            return quorvel::failure("refused");
        if (shown)
            visible.at(std::string(label)) = *shown;
        return {};
    }
};

class FakeEvents final : public shell::EventSink {
public:
    std::vector<std::pair<std::string, Json>> sent;
    void broadcast(std::string const& event, Json const& payload) override { sent.emplace_back(event, payload); }
};

} // namespace

// A refused step must not stop the later ones: the log is the same three entries whether requests
// succeed or fail. Without a main window nothing is requested.
TEST(Tray, BringingTheMainWindowForwardShowsRestoresAndFocusesInThatOrder)
{
    for (bool fail : { false, true }) {
        FakeWindows windows;
        windows.visible = { { "main", false } };
        windows.requests_fail = fail;
        bring_main_forward(windows);
        EXPECT_EQ(windows.log, (std::vector<std::string> { "show main", "unminimize main", "focus main" }));
    }

    FakeWindows none;
    bring_main_forward(none);
    EXPECT_TRUE(none.log.empty());
}

TEST(Tray, TheShortcutTogglesTheQuickCaptureWindowAndAnnouncesOnlyTheOpening)
{
    // The main window is present but hidden, to show that the shortcut leaves it alone.
    FakeWindows windows;
    windows.visible = { { "main", false }, { "quick-capture", false } };
    FakeEvents events;

    toggle_quick_capture(windows, events);
    EXPECT_EQ(windows.log,
        (std::vector<std::string> { "show quick-capture", "unminimize quick-capture", "focus quick-capture" }));
    ASSERT_EQ(events.sent.size(), 1u);
    EXPECT_EQ(events.sent[0].first, "quick-capture-opened");
    EXPECT_TRUE(events.sent[0].second.is_null());

    windows.log.clear();
    // The first toggle left the window visible in the fake, so this one takes the hiding branch.
    // The event count stays at 1 because closing is not announced.
    toggle_quick_capture(windows, events);
    EXPECT_EQ(windows.log, (std::vector<std::string> { "hide quick-capture" }));
    EXPECT_EQ(events.sent.size(), 1u);
}

// If visibility cannot be determined, the window is treated as hidden. It really is visible here,
// so a show request proves that the failed answer led to opening, announcement included.
TEST(Tray, AnUnansweredVisibilityQuestionOpensTheWindowAndAMissingOneDoesNothing)
{
    FakeWindows windows;
    windows.visible = { { "quick-capture", true } };
    windows.visibility_fails = true;
    FakeEvents events;
    toggle_quick_capture(windows, events);
    EXPECT_EQ(windows.log.front(), "show quick-capture");
    EXPECT_EQ(events.sent.size(), 1u);

    // The same event sink is reused, so a count still at 1 means that the missing window caused no
    // announcement.
    FakeWindows none;
    toggle_quick_capture(none, events);
    EXPECT_TRUE(none.log.empty());
    EXPECT_EQ(events.sent.size(), 1u);
}

// The stored text must be exactly "true"; other case, a leading space, an empty value and a
// missing row all let the window close.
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
        TempDb file;
        auto db = file.connect();
        // An empty string is a value and gets written; only nullopt takes the other branch, which
        // removes any existing row so that the setting is truly absent.
        if (c.value)
            ASSERT_TRUE(db::write_setting(db, "close_to_tray", *c.value));
        else
            ASSERT_TRUE(db.exec("DELETE FROM settings WHERE key = 'close_to_tray'"));
        // Opens the same file by its path, so the rule reads what was stored through the other
        // connection.
        db::KeptConnection kept(file.path());
        EXPECT_EQ(close_rule(kept), c.outcome) << c.value.value_or("(no row)");
    }
}

// Closing is the fallback when the setting is out of reach, whether opening the database fails or
// reading from it does.
TEST(CloseRule, ADatabaseThatCannotBeReadLetsTheWindowClose)
{
    TempDir dir;
    // A folder where the database file should be: it cannot be opened.
    db::KeptConnection folder(dir.path().string());
    EXPECT_EQ(close_rule(folder), CloseOutcome::Close);

    // A file that is no database: the setting cannot be read.
    auto const junk = dir.path() / "junk.db";
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the file is opened as a database.
        std::ofstream(junk) << "not a database, just text that is long enough to have a header";
    }
    db::KeptConnection not_a_database(junk.string());
    EXPECT_EQ(close_rule(not_a_database), CloseOutcome::Close);
}
