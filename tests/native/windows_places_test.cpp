// Windows's own places: the sign-in launch entry on the Run key with its
// start-up approval record, read back from the registry, and the known
// folder that holds the data folder.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "base/paths.h"
#include "base/random.h"
#include "base/win32_text.h"
#include "data_folder.h"
#include "db/connection.h"
#include "db/schema.h"
#include "shell/win32/folders.h"
#include "shell/win32/run_key.h"

using quorvel::shell::win32::APPROVAL_KEY;
using quorvel::shell::win32::RUN_KEY;
using quorvel::shell::win32::RunKeyLaunch;
using quorvel::shell::win32::SignInKeys;
using quorvel::win32::narrow;
using quorvel::win32::widen;

namespace {

// A key of the test's own under HKEY_CURRENT_USER, in place of the real Run
// and approval keys, removed with everything under it.
class ScratchKeys {
public:
    // Each of the six random bytes gives one hex digit; 47 % 16 = 15, for instance, adds an "f".
    // As 16 divides 256, no digit is favoured, and two runs at once are unlikely to share a root
    // among some 16.7 million. Nothing is created in the registry here.
    ScratchKeys()
    {
        std::array<std::uint8_t, 6> bytes {};
        quorvel::fill_random(bytes);
        m_root = "Software\\Quorvel tests\\";
        for (auto const value : bytes)
            m_root += "0123456789abcdef"[value % 16];
    }
    ~ScratchKeys() { RegDeleteTreeW(HKEY_CURRENT_USER, widen(m_root).c_str()); }
    // A copy would name the same root, and the first of the two to go would delete keys the other
    // still uses.
    ScratchKeys(ScratchKeys const&) = delete;
    ScratchKeys& operator=(ScratchKeys const&) = delete;

    // These are names only: neither key exists until something writes to it, which the check for a
    // missing Run key relies on.
    SignInKeys keys() const { return { m_root + "\\Run", m_root + "\\StartupApproved\\Run" }; }

private:
    std::string m_root;
};

// The bytes stay as stored, zeros included, so that a test can check a value's type and exact
// length without any conversion.
struct Value {
    DWORD type = REG_NONE;
    std::string bytes;
};

// The value as the registry holds it; nothing when it is not there.
std::optional<Value> read_value(std::string const& key, std::string const& name)
{
    DWORD type = 0;
    DWORD size = 0;
    auto const wide_key = widen(key);
    auto const wide_name = widen(name);
    // The first call passes no buffer and only asks for the size; the second fills a buffer of
    // that size. RRF_RT_ANY accepts every type, so a wrong one reaches the test's own check, and
    // RRF_NOEXPAND leaves variables in the text unexpanded. Any failure, not just a missing value,
    // gives nothing.
    if (RegGetValueW(
            HKEY_CURRENT_USER, wide_key.c_str(), wide_name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    std::string bytes(size, '\0');
    if (RegGetValueW(HKEY_CURRENT_USER, wide_key.c_str(), wide_name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
            bytes.data(), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    bytes.resize(size);
    return Value { type, bytes };
}

// Meant for text values, whose bytes are UTF-16, two to a code unit. The stored terminator counts
// among the bytes, so zeros at the end are dropped before the text is compared as UTF-8.
std::string text_of(Value const& value)
{
    std::wstring wide(value.bytes.size() / sizeof(wchar_t), L'\0');
    std::copy(value.bytes.begin(), value.bytes.end(), reinterpret_cast<char*>(wide.data()));
    while (!wide.empty() && wide.back() == L'\0')
        wide.pop_back();
    return narrow(wide);
}

// Creates the key when it is missing and stores the bytes under whatever type is given, so a test
// can plant a record that does not fit. ASSERT_EQ needs a void function, and a failed open ends
// this helper, not the calling test.
void write_value(std::string const& key, std::string const& name, DWORD type, std::string const& bytes)
{
    HKEY opened = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, widen(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &opened, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(opened, widen(name).c_str(), 0, type, reinterpret_cast<BYTE const*>(bytes.data()),
                  static_cast<DWORD>(bytes.size())),
        ERROR_SUCCESS);
    RegCloseKey(opened);
}

// What Windows writes when the user disables an entry: flags 3, then the
// moment it was disabled as a FILETIME.
std::string disabled_record(std::uint8_t flags = 3)
{
    // The length is given because the literal begins with zero bytes, where a plain conversion
    // would stop. Only the first byte is changed after that, so records for 3 and 7 are alike in
    // everything else.
    std::string record("\x00\x00\x00\x00\x10\x32\x54\x76\x98\xBA\xDC\x01", 12);
    record[0] = static_cast<char>(flags);
    return record;
}

} // namespace

TEST(RunKey, TheRealKeysAreTheCurrentUsersRunAndApprovalKeys)
{
    EXPECT_STREQ(RUN_KEY, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_STREQ(APPROVAL_KEY, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
    // Keys left unnamed mean the user's real ones, so the tests that write hand over scratch keys
    // instead.
    SignInKeys const defaults;
    EXPECT_EQ(defaults.run, RUN_KEY);
    EXPECT_EQ(defaults.approval, APPROVAL_KEY);
}

// The order of the steps matters: at first the Run key itself is missing, which is an error, while
// after disabling the key is there without the value, which is a plain false.
TEST(RunKey, EnableAskDisable)
{
    ScratchKeys scratch;
    auto const keys = scratch.keys();
    RunKeyLaunch entry("Quorvel", "C:\\Program Files\\Quorvel\\quorvel.exe", keys);

    // No Run key at all: the system's own text.
    auto const unopened = entry.is_enabled();
    ASSERT_FALSE(unopened);
    EXPECT_EQ(unopened.error(),
        "Failed to open HKEY_CURRENT_USER\\" + keys.run + ": " + quorvel::win32::error_text(ERROR_FILE_NOT_FOUND));

    ASSERT_TRUE(entry.set_enabled(true));
    auto const run = read_value(keys.run, "Quorvel");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(text_of(*run), "\"C:\\Program Files\\Quorvel\\quorvel.exe\" --minimized");
    auto const approval = read_value(keys.approval, "Quorvel");
    ASSERT_TRUE(approval);
    EXPECT_EQ(approval->type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(approval->bytes, std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(entry.is_enabled().value(), true);

    ASSERT_TRUE(entry.set_enabled(false));
    EXPECT_FALSE(read_value(keys.run, "Quorvel"));
    EXPECT_EQ(entry.is_enabled().value(), false);

    // Nothing to delete: refused with the system's text.
    auto const again = entry.set_enabled(false);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(),
        "Failed to remove HKEY_CURRENT_USER\\" + keys.run
            + "\\Quorvel: " + quorvel::win32::error_text(ERROR_FILE_NOT_FOUND));
}

TEST(RunKey, AnEntryTheUserDisabledCountsAsOffUntilEnabledAgain)
{
    struct Case {
        char const* label;
        DWORD type;
        std::string record;
        bool enabled;
    };
    // Among the full records the lowest bit of the first byte decides: 3 and 7 have it set and
    // count as disabled, 2 and 6 do not.
    Case const cases[] = {
        { "disabled in the start-up settings", REG_BINARY, disabled_record(3), false },
        { "disabled, another flag set", REG_BINARY, disabled_record(7), false },
        { "approved", REG_BINARY, std::string("\x02\0\0\0\0\0\0\0\0\0\0\0", 12), true },
        { "approved, another flag set", REG_BINARY, std::string("\x06\0\0\0\0\0\0\0\0\0\0\0", 12), true },
        // What cannot be read as a record counts as none.
        { "an empty record", REG_BINARY, std::string(), true },
        { "a record of another type", REG_DWORD, std::string("\x03\0\0\0", 4), true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchKeys scratch;
        auto const keys = scratch.keys();
        RunKeyLaunch entry("Quorvel", "C:\\Quorvel\\quorvel.exe", keys);
        // Every case starts from an enabled entry, so only the planted record can turn the answer
        // to false.
        ASSERT_TRUE(entry.set_enabled(true));
        write_value(keys.approval, "Quorvel", c.type, c.record);
        EXPECT_EQ(entry.is_enabled().value(), c.enabled);
        // The Run value stays as it was.
        ASSERT_TRUE(read_value(keys.run, "Quorvel"));
        EXPECT_EQ(text_of(*read_value(keys.run, "Quorvel")), "C:\\Quorvel\\quorvel.exe --minimized");

        // Enabling again has to replace the planted record as well; were only the Run value
        // rewritten, the first two cases would still read as off.
        ASSERT_TRUE(entry.set_enabled(true));
        EXPECT_EQ(entry.is_enabled().value(), true);
        EXPECT_EQ(read_value(keys.approval, "Quorvel")->bytes, RunKeyLaunch::enabled_record());
    }
}

// Only the Run value is written, so there is no approval record to consult and the entry counts as
// enabled.
TEST(RunKey, WithoutAnApprovalKeyTheRunValueDecides)
{
    ScratchKeys scratch;
    auto const keys = scratch.keys();
    write_value(keys.run, "Quorvel", REG_SZ, std::string("C\0:\0\\\0q\0.\0e\0x\0e\0\0\0", 20));
    RunKeyLaunch entry("Quorvel", "C:\\q.exe", keys);
    EXPECT_EQ(entry.is_enabled().value(), true);
}

TEST(RunKey, TheCommandLineQuotesAPathWithSpacesAndKeepsItsLetters)
{
    struct Case {
        char const* executable;
        char const* command;
    };
    // Only the path with a space is quoted. The third holds an ë as two UTF-8 bytes, which must
    // survive the way into the registry's UTF-16 and back.
    for (auto const& c :
        {
            Case { "C:\\Quorvel\\quorvel.exe", "C:\\Quorvel\\quorvel.exe --minimized" },
            Case {
                "C:\\Program Files\\Quorvel\\quorvel.exe", "\"C:\\Program Files\\Quorvel\\quorvel.exe\" --minimized" },
            Case { "C:\\Users\\Zo\xC3\xAB\\Apps\\quorvel.exe", "C:\\Users\\Zo\xC3\xAB\\Apps\\quorvel.exe --minimized" },
        }) {
        EXPECT_EQ(RunKeyLaunch::command_line(c.executable), c.command);
        ScratchKeys scratch;
        RunKeyLaunch entry("Quorvel", c.executable, scratch.keys());
        ASSERT_TRUE(entry.set_enabled(true));
        EXPECT_EQ(text_of(*read_value(scratch.keys().run, "Quorvel")), c.command);
    }
}

TEST(KnownFolders, TheDataFolderIsUnderRoamingAppData)
{
    auto const folder = quorvel::shell::win32::user_data_dir();
    ASSERT_TRUE(folder);
    // The environment's own copy, as UTF-16 (getenv's is in the ANSI code
    // page, which cannot hold every user's name).
    wchar_t app_data[MAX_PATH * 2] {};
    ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", app_data, MAX_PATH * 2), 0u);
    EXPECT_EQ(*folder, narrow(app_data));
    EXPECT_TRUE(folder->ends_with("\\AppData\\Roaming")) << *folder;
}

TEST(KnownFolders, TheDatabaseOpensInAFolderUnderRoamingAppData)
{
    auto const app_data = quorvel::shell::win32::user_data_dir();
    ASSERT_TRUE(app_data);
    // A folder of the test's own in place of the user's data folder, which
    // may hold real data; under Wine the user's name holds letters beyond
    // ASCII (tests/windows/run), so the path does too.
    std::array<std::uint8_t, 6> bytes {};
    quorvel::fill_random(bytes);
    std::string scratch = *app_data + "\\Quorvel tests ";
    for (auto const value : bytes)
        scratch += "0123456789abcdef"[value % 16];

    auto const db_path = quorvel::prepare_data_folder(scratch);
    ASSERT_TRUE(db_path) << db_path.error();
    EXPECT_EQ(*db_path, scratch + "\\dev.talvenor.quorvel\\quorvel.db");
    {
        // The inner block ends the connection's life before the folder is removed, since Windows
        // normally refuses to delete a file that is still open.
        auto connection = quorvel::db::Connection::open(*db_path);
        ASSERT_TRUE(connection) << connection.error();
        EXPECT_TRUE(quorvel::db::init_database(*connection));
    }
    // Asks Windows itself by the wide path, so a database created under a garbled name would not
    // pass.
    EXPECT_NE(GetFileAttributesW(widen(*db_path).c_str()), INVALID_FILE_ATTRIBUTES) << *db_path;
    std::error_code ignored;
    // With the error code passed in, a failed clean-up is not reported by throwing, which would
    // fail the test.
    std::filesystem::remove_all(quorvel::path_from_utf8(scratch), ignored);
}

TEST(KnownFolders, TheProgramKnowsItsOwnFile)
{
    auto const path = quorvel::shell::win32::executable_path();
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->ends_with("\\quorvel_native_tests.exe")) << *path;
}
