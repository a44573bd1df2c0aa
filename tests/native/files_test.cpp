/*
 * Tests the file commands against real files in temporary folders, with fakes in place of the
 * system's dialogs and opener. Guesses, facts and existence are plain functions of a source text
 * and the disk, so they are checked mostly as tables of cases. Relocating also goes through a
 * database, where one stored item is pointed at a new path and read back. The opening and picking
 * tests look at what the fakes recorded and at the message given on failure.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "base/paths.h"
#include "commands/files.h"
#include "db/store.h"
#include "db/time_text.h"
#include "support/fake_shell.h"
#include "support/fixtures.h"
#include "support/system.h"
#include "support/temp_db.h"

using namespace quorvel;
using namespace quorvel::commands;
using quorvel::testing::FakeDialogs;
using quorvel::testing::FakeOpener;
using quorvel::testing::TempDb;
using quorvel::testing::TempDir;
using quorvel::testing::write_file;

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Repeated here in full, so that a change to the wording shows up as a failing test.
constexpr char const* NOT_FOUND = "File not found. It may have been moved, renamed, or deleted.";

// What a case's source names on disk, made under a fresh folder.
enum class Made { Nothing, File, Folder, Missing };

// Gives the source text to pass to the guess. Nothing hands the name back untouched, as for a web
// address; the others give a full path below dir, and Missing makes no more than the folders above
// it.
std::string prepare(TempDir const& dir, Made made, std::string const& name)
{
    if (made == Made::Nothing)
        return name;
    // Names are the program's UTF-8 text on every system.
    fs::path const path = dir.path() / path_from_utf8(name);
    // Some names hold a slash, such as "twitch.tv clips/raid.png", and their inner folder must
    // exist before the file can be written.
    fs::create_directories(path.parent_path());
    if (made == Made::File)
        write_file(path, "x");
    if (made == Made::Folder)
        fs::create_directory(path);
    return path_to_utf8(path);
}

} // namespace

TEST(FilesDetect, GuessesTypeAndCategoryFromTheSourceAndTheDisk)
{
    struct Case {
        Made made;
        std::string source;
        std::string item_type;
        std::string category;
    };
    // Type and category are judged apart. The last extension decides, so "clip.pdf.MKV" is a
    // video. A folder is of type folder whatever its name ends in, and "holiday.mp4" as a folder
    // is not something to watch. A video site's name anywhere in the path, as in "netflix.com
    // exports", does make it "watch".
    Case const cases[] = {
        { Made::Nothing, "https://www.YouTube.COM/watch?v=abc", "url", "watch" },
        { Made::Nothing, "https://YOUTU.BE/abc", "url", "watch" },
        { Made::Nothing, "http://vimeo.com/1", "url", "watch" },
        { Made::Nothing, "https://example.com/trailer.mp4", "url", "visit" },
        // Only the category test lower-cases; the type falls back to the last component.
        { Made::Nothing, "HTTPS://example.com/trailer.mp4", "video", "visit" },
        { Made::Nothing, "Http://example.com/", "file", "visit" },
        { Made::Missing, "notes.MD", "file", "read" },
        { Made::Missing, "table.CSV", "document", "do" },
        { Made::Missing, "a.JPEG", "image", "do" },
        { Made::Missing, "book.epub", "file", "read" },
        { Made::Missing, "report.pdf", "document", "read" },
        { Made::Missing, "clip.pdf.MKV", "video", "watch" },
        { Made::Missing, "backup.tar.gz", "file", "do" },
        { Made::Missing, ".bashrc", "file", "do" },
        { Made::Missing, "README", "file", "do" },
        { Made::Missing, "ends-with-dot.", "file", "do" },
        { Made::Missing, "bad.pd\xFF", "file", "do" },
        { Made::Missing, "pack.unitypac\xE2\x84\xAA\x61ge", "file", "continue" }, // Kelvin sign lower-cases to k
        { Made::Missing, "Downloads/Lecture [youtube.com] 1.zip", "file", "watch" },
        { Made::Missing, "twitch.tv clips/raid.png", "image", "watch" },
        { Made::Folder, "Mockups.sketch", "folder", "continue" },
        { Made::File, "Mockups.sketch", "file", "continue" },
        { Made::Folder, "holiday.mp4", "folder", "continue" },
        { Made::Folder, "netflix.com exports", "folder", "watch" },
        { Made::File, "photo.PNG", "image", "do" },
    };
    for (auto const& c : cases) {
        // A fresh folder for each case, because "Mockups.sketch" is made as a folder in one case
        // and as a file in another.
        TempDir dir;
        std::string const source = prepare(dir, c.made, c.source);
        TypeGuess const guess = detect_item_type(source);
        EXPECT_EQ(guess.item_type, c.item_type) << source;
        EXPECT_EQ(guess.category, c.category) << source;
    }
}

TEST(FilesDetect, AnswersBothFieldsInOrder)
{
    // Compared as text, since comparing parsed objects need not show a change in the order of the
    // fields.
    EXPECT_EQ(type_guess_to_json({ "image", "do" }).dump(), R"({"item_type":"image","category":"do"})");
}

TEST(FilesFacts, TakesNameAndExtensionFromTheTextAndSizeFromTheDisk)
{
    TempDir dir;
    fs::path const report = dir.path() / "Report.PDF";
    write_file(report, "hello");
    fs::path const folder = dir.path() / "Projects.v2";
    fs::create_directory(folder);
    fs::path const deleted = dir.path() / "gone.txt";
    write_file(deleted, "bye");
    // Written and then removed, so the name and the extension can only come from the text, and the
    // size must be empty.
    fs::remove(deleted);

    struct Case {
        std::string path;
        std::optional<std::string> name;
        std::optional<std::string> extension;
        std::optional<std::uint64_t> size;
    };
    // The extension runs from the last dot and includes it: "backup.tar.gz" gives ".gz" and
    // "draft." gives a lone ".". A dot at the very start does not count, so ".bashrc" has none.
    // Letters keep their case.
    Case const cases[] = {
        { report.string(), "Report.PDF", ".PDF", 5 },
        { deleted.string(), "gone.txt", ".txt", std::nullopt },
        { (dir.path() / ".bashrc").string(), ".bashrc", std::nullopt, std::nullopt },
        { (dir.path() / "backup.tar.gz").string(), "backup.tar.gz", ".gz", std::nullopt },
        { (dir.path() / "draft.").string(), "draft.", ".", std::nullopt },
        { "relative/notes.md", "notes.md", ".md", std::nullopt },
        // Never the size of the file named by the part before the NUL.
        { report.string() + "\0x"s, "Report.PDF\0x"s, ".PDF\0x"s, std::nullopt },
        // No name; a size only where ".." is read from the text (the folder's).
        { (dir.path() / "gone" / "..").string(), std::nullopt, std::nullopt,
            quorvel::testing::dot_dot_is_read_from_the_text() ? std::optional<std::uint64_t>(0) : std::nullopt },
    };
    for (auto const& c : cases) {
        FileFacts const facts = file_metadata(c.path);
        EXPECT_EQ(facts.file_name, c.name) << c.path;
        EXPECT_EQ(facts.file_extension, c.extension) << c.path;
        EXPECT_EQ(facts.file_size, c.size) << c.path;
    }
}

TEST(FilesFacts, ALinkIsFollowedAndANameThatIsNotTextIsReplacedWhereItCannotBeRead)
{
    using quorvel::testing::PosixFiles;
    // The test needs both links and names made of arbitrary bytes, so it is skipped if the system
    // lacks either.
    for (auto const needed : { PosixFiles::Links, PosixFiles::ByteNames }) {
        if (auto const why = quorvel::testing::without(needed))
            GTEST_SKIP() << *why;
    }
    TempDir dir;
    fs::path const report = dir.path() / "Report.PDF";
    write_file(report, "hello");
    fs::path const invalid = dir.path() / "caf\xE9.t\xFFt";
    write_file(invalid, "1234567");
    // A link whose own length differs from the file's, to tell which was read.
    fs::path const link = dir.path() / "link-to-report-with-a-long-name";
    fs::create_symlink(report, link);

    FileFacts const linked = file_metadata(link.string());
    EXPECT_EQ(linked.file_name, "link-to-report-with-a-long-name");
    // The link's own name has no dot, so no extension is given although the file it leads to ends
    // in ".PDF". Name and extension come from the link, the size from its target.
    EXPECT_EQ(linked.file_extension, std::nullopt);
    EXPECT_EQ(linked.file_size, 5u);
    FileFacts const bytes = file_metadata(invalid.string());
    // Each byte that is not valid UTF-8 is replaced by U+FFFD, the bytes EF BF BD. The size of 7
    // below shows that the file was still looked up by its real name and not by the replaced one.
    EXPECT_EQ(bytes.file_name, "caf\xEF\xBF\xBD.t\xEF\xBF\xBDt");
    EXPECT_EQ(bytes.file_extension, ".t\xEF\xBF\xBDt");
    EXPECT_EQ(bytes.file_size, 7u);
}

TEST(FilesFacts, AFolderWithATrailingSeparatorIsNamedAfterTheFolder)
{
    TempDir dir;
    fs::path const folder = dir.path() / "Projects.v2";
    fs::create_directory(folder);
    for (std::string const suffix : { "/", "//", "/.", "/./" }) {
        FileFacts const facts = file_metadata(folder.string() + suffix);
        EXPECT_EQ(facts.file_name, "Projects.v2") << suffix;
        EXPECT_EQ(facts.file_extension, ".v2") << suffix;
        // Only the presence of a size is checked, because what a system reports for a folder
        // varies.
        EXPECT_TRUE(facts.file_size) << suffix;
    }
}

TEST(FilesFacts, ARootHasNoNameButItsSize)
{
    FileFacts const facts = file_metadata("/");
    EXPECT_EQ(facts.file_name, std::nullopt);
    EXPECT_EQ(facts.file_extension, std::nullopt);
    EXPECT_TRUE(facts.file_size);
}

TEST(FilesFacts, AnswersEveryFieldInOrderWithNulls)
{
    EXPECT_EQ(file_facts_to_json({}).dump(), R"({"file_name":null,"file_extension":null,"file_size":null})");
    // Five thousand million does not fit in 32 bits, whose largest value is 4294967295, so a size
    // cut down on its way to JSON would show here.
    EXPECT_EQ(file_facts_to_json({ "a.PDF", ".PDF", 5'000'000'000 }).dump(),
        R"({"file_name":"a.PDF","file_extension":".PDF","file_size":5000000000})");
}

TEST(FilesExists, WebAddressesByPrefixPathsByTheDisk)
{
    TempDir dir;
    fs::path const file = dir.path() / "here.txt";
    write_file(file, "x");

    struct Case {
        std::string source;
        bool exists;
    };
    Case const cases[] = {
        { "http://does-not-resolve.invalid/", true },
        { "https://", true },
        { "HTTPS://example.com", false },
        { file.string(), true },
        { dir.path().string(), true },
        { (dir.path() / "missing.txt").string(), false },
        { file.string() + "\0tail"s, false },
        { "", false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(source_exists(c.source), c.exists) << c.source;
}

TEST(FilesExists, ABrokenLinkNamesNothing)
{
    if (auto const why = quorvel::testing::without(quorvel::testing::PosixFiles::Links))
        GTEST_SKIP() << *why;
    TempDir dir;
    // The link itself is on the disk and only its target is not, so a check that looked at the
    // link alone would answer true.
    fs::path const broken = dir.path() / "broken-link";
    fs::create_symlink(dir.path() / "nowhere", broken);
    EXPECT_FALSE(source_exists(broken.string()));
}

// Gives each test one stored item and two ways to its database: kept is handed to relocate_file,
// while connection sets up the data and reads the result. New files and folders go in disk, apart
// from the database.
class FilesRelocate : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::NewItem item;
        item.title = "report.pdf";
        item.item_type = "document";
        item.category = "read";
        item.source_path = "/home/ana/report.pdf";
        item.file_name = "report.pdf";
        item.file_extension = ".pdf";
        // No file the tests make has this size, so finding 123 afterwards means the stored size
        // was left alone.
        item.file_size = 123;
        auto added = db::insert_item(connection, item);
        ASSERT_TRUE(added) << added.error();
        // A fixed time long past, so that a new updated_at stands out and an item left alone can
        // be compared whole.
        ASSERT_TRUE(connection.run("UPDATE items SET updated_at='2001-02-03T04:05:06+00:00' WHERE id=?1", added->id));
        // Read again, because added was filled before the time was changed.
        original = db::fetch_item(connection, added->id).value();
    }

    // Reads through the fixture's own connection and not through kept, so it shows what reached
    // the database and not just what the command answered.
    db::Item stored() { return db::fetch_item(connection, original.id).value(); }

    // Must stay ahead of connection and kept: members are made in the order they are declared, and
    // both take their database from it. It is also destroyed after them.
    TempDb file;
    db::Connection connection = file.connect();
    db::KeptConnection kept { file.path() };
    TempDir disk;
    db::Item original;
};

TEST_F(FilesRelocate, PointsTheItemAtAnExistingFileAndKeepsWhatItIs)
{
    fs::path const moved = disk.path() / "Final Report.PDF";
    // The body has 25 characters, yet the item is expected to keep its size of 123.
    write_file(moved, "a longer body than before");

    auto const before = db::to_instant(db::current_time());
    auto const changed = relocate_file(kept, original.id, moved.string());
    auto const after = db::to_instant(db::current_time());
    ASSERT_TRUE(changed) << changed.error();

    // Starts as a copy of the whole item, so a change to any field not named below, such as the
    // type, category or size, makes the comparison fail.
    db::Item expected = original;
    expected.source_path = moved.string();
    expected.file_name = "Final Report.PDF";
    expected.file_extension = ".PDF";
    // The new time cannot be known beforehand, so it is taken from the answer here and held
    // between before and after further down.
    expected.updated_at = changed->updated_at;
    EXPECT_EQ(*changed, expected);
    EXPECT_EQ(stored(), expected);

    EXPECT_TRUE(changed->updated_at.ends_with("+00:00")) << changed->updated_at;
    auto const updated = db::parse_time_text(changed->updated_at);
    ASSERT_TRUE(updated) << changed->updated_at;
    // Equal times are allowed, as the clock may not move between two readings.
    EXPECT_GE(*updated, before);
    EXPECT_LE(*updated, after);
}

TEST_F(FilesRelocate, AFolderIsNamedAndHasAnExtensionOnlyWithADot)
{
    struct Case {
        std::string folder;
        std::optional<std::string> extension;
    };
    // Both folders go to the same item, one after the other. "Designs" must clear the ".pdf"
    // stored before, and "Album.2024" must then set an extension again.
    for (auto const& c : { Case { "Designs", std::nullopt }, Case { "Album.2024", ".2024" } }) {
        fs::path const folder = disk.path() / c.folder;
        fs::create_directory(folder);
        auto const changed = relocate_file(kept, original.id, folder.string());
        ASSERT_TRUE(changed) << changed.error();
        EXPECT_EQ(changed->source_path, folder.string());
        EXPECT_EQ(changed->file_name, c.folder);
        EXPECT_EQ(changed->file_extension, c.extension);
        EXPECT_EQ(changed->item_type, "document");
        EXPECT_EQ(changed->file_size, 123);
    }
}

TEST_F(FilesRelocate, AMissingPathIsRejectedBeforeTheDatabaseIsTouched)
{
    std::string const missing = (disk.path() / "moved-again.pdf").string();
    auto const refused = relocate_file(kept, original.id, missing);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Selected path does not exist.");
    EXPECT_EQ(stored(), original);

    // The path is judged first even when the database is out of reach, and no
    // database file is made for it.
    db::KeptConnection unreachable { (disk.path() / "no-folder" / "quorvel.db").string() };
    EXPECT_EQ(relocate_file(unreachable, original.id, missing).error(), "Selected path does not exist.");
    std::string const absent_path = (disk.path() / "quorvel.db").string();
    db::KeptConnection absent { absent_path };
    EXPECT_EQ(relocate_file(absent, original.id, missing).error(), "Selected path does not exist.");
    // An opened SQLite database would normally have left a file here, so its absence shows that
    // the refusal came first.
    EXPECT_FALSE(fs::exists(absent_path));
}

TEST_F(FilesRelocate, ADatabaseThatCannotBeOpenedIsReportedAsSuch)
{
    // The folder above the database does not exist, so SQLite cannot make the file. The new path
    // does exist, so the command gets past its check of the path and as far as the database.
    db::KeptConnection unreachable { (disk.path() / "no-folder" / "quorvel.db").string() };
    auto const refused = relocate_file(unreachable, original.id, disk.path().string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Database could not be opened: unable to open database file");
}

TEST_F(FilesRelocate, AFailedUpdateNamesTheOperationAndAnUnknownIdIsFoundOnlyOnReadBack)
{
    // An UPDATE that matches no row is no error in SQL, so the unknown id comes to light only when
    // the item is read back. An existing path is passed to get that far.
    auto const unknown = relocate_file(kept, "no-such-id", disk.path().string());
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), "Item not found: Query returned no rows");

    // The trigger makes an update of any item fail with this text, while reading still works, so
    // stored() can show that nothing changed.
    ASSERT_TRUE(connection.exec("CREATE TRIGGER refuse BEFORE UPDATE ON items BEGIN "
                                "SELECT RAISE(ABORT, 'disk says no'); END;"));
    auto const refused = relocate_file(kept, original.id, disk.path().string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Failed to update path: disk says no");
    EXPECT_EQ(stored(), original);
}

TEST(FilesOpenItem, OpensAddressesAndExistingPathsWithTheDefaultHandler)
{
    TempDir dir;
    fs::path const file = dir.path() / "notes.md";
    write_file(file, "x");

    FakeOpener opener;
    ASSERT_TRUE(open_item(opener, "https://example.com/a"));
    ASSERT_TRUE(open_item(opener, file.string()));
    ASSERT_TRUE(open_item(opener, dir.path().string()));
    // The fake keeps addresses and paths in separate lists, so this also shows which way each
    // source was sent.
    EXPECT_EQ(opener.opened_urls, std::vector<std::string> { "https://example.com/a" });
    EXPECT_EQ(opener.opened_paths, (std::vector<std::string> { file.string(), dir.path().string() }));
}

TEST(FilesOpenItem, AMissingPathGetsTheNotFoundSentenceNotTheSystemsText)
{
    TempDir dir;
    FakeOpener opener;
    opener.failure_text = "the system's own words";
    for (std::string const& source : { (dir.path() / "gone.pdf").string(), "HTTPS://example.com"s }) {
        auto const refused = open_item(opener, source);
        ASSERT_FALSE(refused) << source;
        EXPECT_EQ(refused.error(), NOT_FOUND) << source;
    }
}

TEST(FilesOpenItem, TheSystemsFailureFollowsTheOperationsPrefix)
{
    TempDir dir;
    FakeOpener opener;
    opener.failure_text = "no handler";
    // The two prefixes tell the branches apart: an address fails with "Failed to open URL", a path
    // with "Failed to open".
    EXPECT_EQ(open_item(opener, "http://example.com").error(), "Failed to open URL: no handler");
    EXPECT_EQ(open_item(opener, dir.path().string()).error(), "Failed to open: no handler");
}

TEST(FilesOpenDataLocation, OpensTheDatabasesFolderWithoutOpeningTheDatabase)
{
    TempDir dir;
    // Only the path is set and no database is made, so the check that no file exists afterwards
    // means something.
    AppState const state { (dir.path() / "quorvel.db").string() };
    FakeOpener opener;
    ASSERT_TRUE(open_data_location(state, opener));
    EXPECT_EQ(opener.opened_paths, std::vector<std::string> { dir.path().string() });
    EXPECT_FALSE(fs::exists(state.db_path));

    opener.failure_text = "no file browser";
    EXPECT_EQ(open_data_location(state, opener).error(), "Failed to open folder: no file browser");
}

TEST(FilesOpenDataLocation, APathWithoutAParentIsInvalid)
{
    // A bare file name, the root and an empty text each leave no folder to open. The refusal has
    // to come before the opener is asked, so its list stays empty.
    for (std::string const db_path : { "quorvel.db", "/", "" }) {
        FakeOpener opener;
        auto const refused = open_data_location(AppState { db_path }, opener);
        ASSERT_FALSE(refused) << db_path;
        EXPECT_EQ(refused.error(), "Invalid data path") << db_path;
        EXPECT_TRUE(opener.opened_paths.empty()) << db_path;
    }
}

TEST(FilesPickers, AskWithTheirTitleAndAnswerTextOrNothing)
{
    FakeDialogs dialogs;
    // The byte E9 alone is not valid UTF-8, so the picked path comes back with U+FFFD in its
    // place.
    dialogs.answer = "/home/ana/caf\xE9.txt";
    EXPECT_EQ(pick_file(dialogs), "/home/ana/caf\xEF\xBF\xBD.txt");
    dialogs.answer = "/home/ana/Projects";
    EXPECT_EQ(pick_folder(dialogs), "/home/ana/Projects");
    // Without an answer, as when nothing is picked, both pickers give nullopt and not an empty
    // text.
    dialogs.answer.reset();
    EXPECT_EQ(pick_file(dialogs), std::nullopt);
    EXPECT_EQ(pick_folder(dialogs), std::nullopt);

    ASSERT_EQ(dialogs.requests.size(), 4u);
    for (std::size_t i = 0; i < dialogs.requests.size(); ++i) {
        auto const& request = dialogs.requests[i];
        // The calls above alternate, so requests 0 and 2 are for a file, and 1 and 3 for a folder.
        bool const file = i % 2 == 0;
        EXPECT_EQ(request.kind, file ? "open" : "folder");
        EXPECT_EQ(request.title, file ? "Select a file" : "Select a folder");
        EXPECT_FALSE(request.filter);
    }
}
