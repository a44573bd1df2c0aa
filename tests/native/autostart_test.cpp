/*
 * Exercises XdgAutostart on real files in temporary folders. Switching autostart on writes a
 * desktop entry, switching it off removes that file, and is_enabled judges by the text it finds
 * there. Some tests change or write the entry themselves between calls, standing in for a desktop
 * or a user who edited it. The quoting done by exec_line is checked alone and together with
 * exec_program, which undoes it.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "shell/xdg/autostart.h"
#include "support/fixtures.h"
#include "support/temp_db.h"

using quorvel::shell::xdg::XdgAutostart;
using quorvel::testing::read_file;
using quorvel::testing::TempDir;

TEST(Autostart, EnableAskDisable)
{
    TempDir dir;
    // Neither folder exists yet, so set_enabled(true) has to create both before it can write the
    // entry.
    XdgAutostart entry((dir.path() / "config" / "autostart").string(), "/opt/quorvel/bin/quorvel");
    EXPECT_EQ(entry.is_enabled().value(), false);

    ASSERT_TRUE(entry.set_enabled(true));
    EXPECT_EQ(entry.entry_path(), (dir.path() / "config" / "autostart" / "Quorvel.desktop").string());
    std::string const text = read_file(entry.entry_path());
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/quorvel/bin/quorvel\" --minimized\n"), std::string::npos) << text;
    EXPECT_EQ(entry.is_enabled().value(), true);

    ASSERT_TRUE(entry.set_enabled(false));
    EXPECT_EQ(entry.is_enabled().value(), false);
    // Switching off twice is an error, not a quiet success: the second call finds no file to
    // remove and passes on the system's message.
    auto const again = entry.set_enabled(false);
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find("No such file or directory"), std::string::npos) << again.error();
}

TEST(Autostart, AnEntryTheDesktopSwitchedOffCountsAsOffUntilEnabledAgain)
{
    struct Case {
        char const* extra;
        bool enabled;
    };
    // Spaces around the equals sign make no difference, but the group does: in the last case
    // Hidden=true stands under another header, so the entry stays on.
    for (auto const& c : {
             Case { "Hidden=true\n", false },
             Case { "X-GNOME-Autostart-enabled=false\n", false },
             Case { "Hidden = true\n", false },
             Case { "Hidden=false\n", true },
             Case { "[Other Group]\nHidden=true\n", true },
         }) {
        TempDir dir;
        XdgAutostart entry(dir.path().string(), "/usr/bin/quorvel");
        ASSERT_TRUE(entry.set_enabled(true));
        std::ofstream(entry.entry_path(), std::ios::app) << c.extra;
        EXPECT_EQ(entry.is_enabled().value(), c.enabled) << c.extra;
        // The entry exists already, yet enabling must write it afresh; leaving the file alone
        // would keep the appended line and the entry would stay off.
        ASSERT_TRUE(entry.set_enabled(true));
        EXPECT_EQ(entry.is_enabled().value(), true) << c.extra;
    }
}

TEST(Autostart, ExecQuotesTheExecutableAsDesktopEntriesRequire)
{
    struct Case {
        char const* executable;
        char const* exec;
    };
    // Quotes, dollars and backslashes are escaped twice, first for the quoted argument and then
    // for the string value. One backslash thus becomes two and then four, and a quote ends up
    // behind two backslashes. A percent sign is doubled, as it would otherwise start a field code.
    for (auto const& c : {
             Case { "/home/ana/My Apps/quorvel", R"("/home/ana/My Apps/quorvel" --minimized)" },
             Case { "/opt/a\"b/q", R"("/opt/a\\"b/q" --minimized)" },
             Case { "/opt/$HOME/q", R"("/opt/\\$HOME/q" --minimized)" },
             Case { "/opt/back\\slash/q", R"("/opt/back\\\\slash/q" --minimized)" },
             Case { "/opt/100%/q", R"("/opt/100%%/q" --minimized)" },
         })
        EXPECT_EQ(XdgAutostart::exec_line(c.executable), c.exec) << c.executable;
}

TEST(Autostart, AnEnabledEntryWhoseProgramIsGoneFollowsThisProgram)
{
    TempDir dir;
    auto const autostart = (dir.path() / "autostart").string();
    auto const present = (dir.path() / "present quorvel").string();
    // An empty file without execute permission is enough for the program to count as still there.
    std::ofstream(present) << "";
    struct Case {
        char const* name;
        std::string entry; // the file's text; empty for none
        bool rewritten;
    };
    std::string const header = "[Desktop Entry]\nType=Application\nName=Quorvel\n";
    for (auto const& c : {
             Case { "gone program", header + "Exec=\"/gone/bin/quorvel\" --minimized\n", true },
             Case { "program still there", header + "Exec=" + XdgAutostart::exec_line(present) + "\n", false },
             Case { "switched off by the desktop", header + "Exec=\"/gone/bin/quorvel\" --minimized\nHidden=true\n",
                 false },
             Case { "a command of the user's own", header + "Exec=quorvel --minimized\n", false },
             Case { "no entry", "", false },
         }) {
        std::filesystem::remove_all(autostart);
        XdgAutostart entry(autostart, "/usr/bin/quorvel");
        if (!c.entry.empty()) {
            std::filesystem::create_directories(autostart);
            std::ofstream(entry.entry_path()) << c.entry;
        }
        ASSERT_TRUE(entry.follow_this_program()) << c.name;
        // Following must not create an entry where there was none, or autostart would switch
        // itself on.
        if (c.entry.empty()) {
            EXPECT_FALSE(std::filesystem::exists(entry.entry_path())) << c.name;
            continue;
        }
        std::string const text = read_file(entry.entry_path());
        EXPECT_EQ(text.find("Exec=\"/usr/bin/quorvel\" --minimized\n") != std::string::npos, c.rewritten)
            << c.name << ": " << text;
        // An entry that is not rewritten must stay the same to the byte, including a command
        // without quotes.
        EXPECT_EQ(text == c.entry, !c.rewritten) << c.name;
    }
}

TEST(Autostart, ExecProgramReadsBackWhatExecLineQuoted)
{
    for (std::string const path : { "/usr/bin/quorvel", "/opt/my apps/quo\"rvel", "/a/b\\c$d`e%f" })
        EXPECT_EQ(XdgAutostart::exec_program(XdgAutostart::exec_line(path)), path);
    // Text that does not start with a quoted program, or whose quote is never closed, gives no
    // path instead of a guess.
    EXPECT_EQ(XdgAutostart::exec_program("quorvel --minimized"), std::nullopt);
    EXPECT_EQ(XdgAutostart::exec_program("\"/unterminated"), std::nullopt);
}
