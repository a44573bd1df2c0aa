/*
 * Builds sample items and writes them into a database. A fixed table describes each entry with
 * times relative to a given moment, and item_of turns one entry into a full item.
 * realistic_library converts the table once, while generated_library goes round it until it has
 * the number asked for, moving each round further into the past. fill_database takes such a list
 * with settings, prepares the folder and the schema, and imports everything in one go. Times
 * depend only on the moment passed in, but ids are new on every call.
 */
#include "library.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/paths.h"
#include "db/connection.h"
#include "db/ids.h"
#include "db/schema.h"
#include "db/store.h"

namespace quorvel::library {

namespace {

using Minutes = std::int64_t;

// Plain counts of minutes, so DAY is 1440 elapsed minutes and not a calendar day: across a change
// of clocks, an entry due in one DAY lands at another local hour.
constexpr Minutes HOUR = 60;
constexpr Minutes DAY = 24 * HOUR;

// One entry of the library. Times are minutes from now: `due` is when the
// item was to come back, `snoozed` the time a snooze moved it to, `done`
// when it was finished, `added` when it was put away. An empty text is no
// value.
struct Entry {
    // The table names its fields in designated initializers, which C++ requires in the order of
    // declaration, so moving a field here breaks the entries that use it. The views point at
    // string literals, which live as long as the program.
    std::string_view title;
    std::string_view type;
    std::string_view source {};
    std::string_view note {};
    // Left empty, the category becomes "do" and the status below becomes "inbox" when the item is
    // built, so an entry that names neither lands in the Inbox.
    std::string_view category {};
    std::string_view status {};
    // Optional, because 0 is a real value meaning this very moment; only an absent time leaves the
    // item's field unset.
    std::optional<Minutes> due {};
    std::optional<Minutes> snoozed {};
    std::optional<Minutes> done {};
    // Always present, since every item needs a creation time. The entries give it as a negative
    // number, -3 * DAY being three days ago.
    Minutes added = 0;
    std::optional<std::int64_t> size {};
};

// The web address no card or column can hold on one line.
constexpr std::string_view LONG_ADDRESS
    = "https://www.example-news-site.com/2024/11/18/technology/software/how-small-teams-ship-reliable-desktop-software-"
      "without-burning-out-a-long-read-for-the-weekend?utm_source=newsletter&utm_medium=email"
      "&utm_campaign=weekly_digest&utm_content=top_story&ref=readlater";

// In the order of the views they show up in: waiting now, overdue, later
// today, snoozed, tomorrow, this week and later, the Inbox (new, then old),
// Someday (by what capture would guess from the source, then by a category
// of their own, as a backup may carry), done today and earlier, deleted.
constexpr Entry ENTRIES[] = {
    { .title = "Call Dr. Müller's office about the lab results", .type = "task", .note = "Ask whether the follow-up can be moved to a Friday morning.", .status = "scheduled", .due = -7, .added = -3 * DAY },
    { .title = "Reply to Hannah about the shared apartment deposit", .type = "task", .status = "scheduled", .due = -45, .added = -2 * DAY },
    { .title = "Quarterly_Financial_Report_Q3_2024_FINAL_v7_reviewed_by_accounting_and_legal.pdf", .type = "document", .source = "/home/robin/Documents/Work/Quarterly_Financial_Report_Q3_2024_FINAL_v7_reviewed_by_accounting_and_legal.pdf", .status = "scheduled", .due = -3 * HOUR, .added = -6 * DAY, .size = 2'483'112 },
    { .title = "Water the plants on the balcony", .type = "task", .status = "scheduled", .due = -20 * HOUR, .added = -4 * DAY },
    { .title = "Renew passport before the summer trip — check the photo requirements and book an appointment at the town hall", .type = "task", .note = "The old one expires in March. Two photos, 35 × 45 mm, white background; bring the birth certificate too.", .status = "scheduled", .due = -(5 * DAY + 2 * HOUR), .added = -20 * DAY },
    { .title = "Invoice #2024-117 for the Lindqvist project", .type = "document", .source = "/home/robin/Documents/Invoices/Invoice-2024-117.pdf", .status = "scheduled", .due = -2 * DAY, .added = -9 * DAY, .size = 184'220 },
    { .title = "Cancel the free trial of the photo editing app", .type = "task", .status = "scheduled", .due = -12 * DAY, .added = -30 * DAY },
    { .title = "Fix the squeaky hinge", .type = "task", .status = "scheduled", .due = -(DAY + 12 * HOUR), .added = -7 * DAY },
    { .title = "Pick up the dry cleaning", .type = "task", .status = "scheduled", .due = 25, .added = -DAY },
    { .title = "Team retro notes", .type = "note", .note = "What went well: the release. What didn't: on-call handover. Try: shorter stand-ups.", .status = "scheduled", .due = 2 * HOUR + 10, .added = -2 * DAY },
    { .title = "Design review: onboarding flow v3", .type = "url", .source = "https://www.figma.com/file/a1B2c3D4e5/Onboarding-flow-v3?node-id=12-345", .status = "scheduled", .due = 4 * HOUR, .added = -3 * DAY },
    { .title = "Book the car for its yearly inspection", .type = "task", .status = "scheduled", .due = -2 * DAY, .snoozed = 3 * HOUR, .added = -10 * DAY },
    { .title = "Read the contract amendment from the landlord", .type = "document", .source = "/home/robin/Documents/Home/Contract amendment 2024.pdf", .status = "scheduled", .due = -DAY, .snoozed = 3 * DAY + 2 * HOUR, .added = -6 * DAY, .size = 92'881 },
    { .title = "تقرير الاجتماع الأسبوعي", .type = "document", .source = "/home/robin/Documents/تقرير الاجتماع الأسبوعي.docx", .note = "ملاحظات من اجتماع يوم الاثنين", .status = "scheduled", .due = DAY + 2 * HOUR, .added = -2 * DAY, .size = 48'002 },
    { .title = "Send birthday card to Grandma", .type = "task", .status = "scheduled", .due = 23 * HOUR, .added = -5 * DAY },
    { .title = "Prepare slides for Thursday's all-hands: roadmap, hiring update, the new support rota and a short demo of the import feature", .type = "task", .status = "scheduled", .due = DAY + 5 * HOUR, .added = -DAY },
    { .title = "Holiday photos from Lisbon", .type = "folder", .source = "/home/robin/Pictures/2024 Lisbon", .category = "continue", .status = "scheduled", .due = 3 * DAY, .added = -14 * DAY },
    { .title = "Draft the project proposal for the community garden and send it to the committee for review", .type = "task", .status = "scheduled", .due = 6 * DAY, .added = -3 * DAY },
    { .title = "Tax return 2024", .type = "stack", .note = "Receipts, the pension statement and the letter from the tax office.", .status = "scheduled", .due = 9 * DAY, .added = -21 * DAY },
    { .title = "kitchen-renovation-plan.png", .type = "image", .source = "/home/robin/Pictures/kitchen-renovation-plan.png", .status = "scheduled", .due = 12 * DAY, .added = -8 * DAY, .size = 3'120'554 },
    { .title = "Dentist check-up", .type = "task", .status = "scheduled", .due = 23 * DAY, .added = -40 * DAY },
    { .title = "Renew the domain quorvel-notes.example", .type = "url", .source = "https://registrar.example.com/domains/renew?domain=quorvel-notes.example", .status = "scheduled", .due = 45 * DAY, .added = -60 * DAY },
    { .title = "Annual report template", .type = "file", .source = "/home/robin/Templates/Annual report.ott", .status = "scheduled", .due = 70 * DAY, .added = -90 * DAY, .size = 41'210 },
    { .title = "Ideas for Mia's 7th birthday party", .type = "note", .note = "Treasure hunt in the park? Ask Jonas about the bouncy castle. Cake: chocolate, no nuts.", .added = -30 },
    { .title = "מתכון לחלה של סבתא", .type = "note", .note = "קמח, שמרים, ביצים, דבש — לשאול את אמא על הכמויות", .added = -3 * HOUR },
    { .title = LONG_ADDRESS, .type = "url", .source = LONG_ADDRESS, .category = "visit", .added = -5 * HOUR },
    { .title = "Screenshot 2024-11-18 at 09.41.12.png", .type = "image", .source = "/home/robin/Pictures/Screenshots/Screenshot 2024-11-18 at 09.41.12.png", .added = -9 * HOUR, .size = 845'200 },
    { .title = "budget-2025.xlsx", .type = "document", .source = "/home/robin/Documents/budget-2025.xlsx", .added = -20 * HOUR, .size = 120'330 },
    { .title = "Look into switching the electricity provider", .type = "task", .note = "The current contract ends in January; compare green tariffs.", .added = -3 * DAY },
    { .title = "Café Ünter den Linden — reservation for Saturday", .type = "task", .added = -4 * DAY },
    { .title = "Old hard drive backups", .type = "folder", .source = "/home/robin/Backups/old-laptop-2019", .category = "continue", .added = -9 * DAY },
    { .title = "Meeting recording 2024-11-04", .type = "video", .source = "/home/robin/Videos/Meeting recording 2024-11-04.mkv", .added = -13 * DAY, .size = 734'003'200 },
    { .title = "Sort out the garage", .type = "stack", .added = -25 * DAY },
    { .title = "Conference talk: Designing calm software (48 min)", .type = "url", .source = "https://www.youtube.com/watch?v=8Yp3pQzR1c0", .note = "Recommended by Priya after the offsite.", .category = "someday", .added = -16 * DAY },
    { .title = "Documentary about the deep sea", .type = "url", .source = "https://vimeo.com/123456789", .category = "someday", .added = -33 * DAY },
    { .title = "Lecture-recording-linear-algebra-week-04.mp4", .type = "video", .source = "/home/robin/Videos/Lecture-recording-linear-algebra-week-04.mp4", .category = "someday", .added = -50 * DAY, .size = 412'000'000 },
    { .title = "Deep Work", .type = "file", .source = "/home/robin/Books/Deep Work.epub", .category = "someday", .added = -70 * DAY, .size = 2'100'000 },
    { .title = "Research paper: Local-first software", .type = "document", .source = "/home/robin/Papers/local-first-software.pdf", .category = "someday", .added = -18 * DAY, .size = 1'304'000 },
    { .title = "README of the old side project", .type = "file", .source = "/home/robin/Projects/sideproject/README.md", .category = "someday", .added = -100 * DAY },
    { .title = "A long read about slow travel", .type = "url", .source = "https://longreads.example.org/2024/slow-travel-by-train-across-europe", .category = "someday", .added = -12 * DAY },
    { .title = "Museum of Modern Art — opening hours", .type = "url", .source = "https://www.moma.example/visit", .category = "someday", .added = -22 * DAY },
    { .title = "Poster design for the street festival", .type = "file", .source = "/home/robin/Design/street-festival-poster.psd", .category = "someday", .added = -41 * DAY, .size = 58'300'000 },
    { .title = "Learn to make sourdough bread", .type = "task", .category = "someday", .added = -35 * DAY },
    { .title = "日本語の勉強ノート — 第3章", .type = "note", .note = "ひらがなとカタカナの復習、漢字 20 個", .category = "someday", .added = -27 * DAY },
    { .title = "Write a letter to my future self", .type = "note", .category = "someday", .added = -80 * DAY },
    { .title = "Rust for desktop programmers", .type = "url", .source = "https://books.example.com/rust-desktop", .category = "learn", .status = "someday", .added = -44 * DAY },
    { .title = "Try the new climbing gym", .type = "task", .category = "try", .status = "someday", .added = -15 * DAY },
    { .title = "Build a birdhouse with the kids", .type = "task", .category = "build", .status = "someday", .added = -60 * DAY },
    { .title = "Watch list: Studio Ghibli films", .type = "note", .note = "Spirited Away, My Neighbor Totoro, Kiki's Delivery Service…", .category = "watch", .status = "someday", .added = -90 * DAY },
    { .title = "Pay the electricity bill", .type = "task", .status = "done", .due = -3 * HOUR, .done = -50, .added = -5 * DAY },
    { .title = "Send the signed lease back to the agency", .type = "document", .source = "/home/robin/Documents/Home/lease-signed.pdf", .status = "done", .due = -DAY, .done = -3 * HOUR, .added = -8 * DAY, .size = 301'554 },
    { .title = "Order new running shoes", .type = "url", .source = "https://shop.example.com/running/trail-shoes-42", .status = "done", .done = -5 * HOUR, .added = -2 * DAY },
    { .title = "Back up the photo library", .type = "task", .status = "done", .due = -3 * DAY, .done = -2 * DAY, .added = -10 * DAY },
    { .title = "Return the library books", .type = "task", .status = "done", .due = -9 * DAY, .done = -9 * DAY, .added = -20 * DAY },
    { .title = "Weekly planning — week 44", .type = "note", .status = "done", .done = -38 * DAY, .added = -40 * DAY },
    { .title = "Renew the bike insurance", .type = "task", .status = "done", .due = -60 * DAY, .done = -59 * DAY, .added = -90 * DAY },
    { .title = "Old grocery list", .type = "note", .status = "deleted", .added = -15 * DAY },
    { .title = "Duplicate of the budget spreadsheet", .type = "document", .source = "/home/robin/Documents/budget-2025 (1).xlsx", .status = "deleted", .added = -6 * DAY },
};

// Negative minutes lie in the past: -45 gives the moment three quarters of an hour before now.
db::TimePoint at(db::TimePoint now, Minutes minutes)
{
    return now + std::chrono::minutes(minutes);
}

// The page's own spelling, which it gives the times it sets: UTC with three
// fractional digits and "Z".
std::string page_time(db::TimePoint moment)
{
    // Rounds down rather than towards zero, so the milliseconds left over after taking out the
    // whole seconds are never negative, even for a moment before 1970.
    auto const millis = std::chrono::floor<std::chrono::milliseconds>(moment);
    auto const seconds = std::chrono::floor<std::chrono::seconds>(millis);
    // The native writer's text of the whole second, without its "+00:00".
    std::string text = db::format_time_text(seconds);
    // Cuts six characters, the length of "+00:00". This depends on format_time_text ending the
    // text of a whole second in exactly that offset; with another ending, the cut would take part
    // of the time itself or leave some of the offset behind.
    text.resize(text.size() - 6);
    // Lies between 0 and 999, as both values were rounded down from the same moment.
    auto const fraction = static_cast<int>((millis - seconds).count());
    // The point, three digits, the "Z" and the terminator take six of the eight characters. The
    // zero padding matters: 42 milliseconds become ".042Z", where ".42Z" would read as 420.
    char out[8];
    std::snprintf(out, sizeof out, ".%03dZ", fraction);
    return text + out;
}

// Turns the table's empty text into a missing value, so that the item does not carry an empty note
// or source that counts as present.
std::optional<std::string> text_or_none(std::string_view text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Goes by the prefix alone, in lower case. A source without either scheme is treated by item_of as
// a path and gets a file name.
bool is_web_address(std::string_view source)
{
    return source.starts_with("http://") || source.starts_with("https://");
}

// Builds one item, with every time moved back by `earlier` minutes; 0 leaves the table's times as
// they are. The title comes in separately because repeated entries carry a number that the table
// does not have.
db::Item item_of(Entry const& entry, db::TimePoint now, std::string title, Minutes earlier)
{
    db::Item item;
    // A new id on each call keeps items made from the same entry apart in the database.
    item.id = db::new_id();
    item.title = std::move(title);
    item.item_type = entry.type;
    item.source_path = text_or_none(entry.source);
    item.note = text_or_none(entry.note);
    item.category = entry.category.empty() ? "do" : std::string(entry.category);
    item.status = entry.status.empty() ? "inbox" : std::string(entry.status);
    // Every time of an item goes through this one shift, which keeps the distances between them.
    // An entry due in 25 minutes and moved back by 37 is due at 25 - 37 = -12, twelve minutes ago.
    // The same subtraction decides below whether its reminder counts as fired, so the flag agrees
    // with the shifted time and not with the table's.
    auto const shifted = [&](Minutes minutes) { return at(now, minutes - earlier); };
    if (entry.due)
        item.scheduled_at = page_time(shifted(*entry.due));
    if (entry.snoozed)
        item.snoozed_until = page_time(shifted(*entry.snoozed));
    // A time that has passed, and was not snoozed since, has been announced.
    item.reminder_fired = entry.due && *entry.due - earlier < 0 && !entry.snoozed;
    // Finishing and creation times are written in the native spelling, unlike the due and snoozed
    // times above, so the items hold both spellings side by side.
    if (entry.done)
        item.completed_at = db::format_time_text(shifted(*entry.done));
    item.created_at = db::format_time_text(shifted(entry.added));
    // The last change is the finishing when there was one, and otherwise the creation. It has to
    // come after both fields are set.
    item.updated_at = item.completed_at.value_or(item.created_at);
    // Only a path yields a file name; a web address or an entry without a source leaves the name
    // and the extension unset.
    if (!entry.source.empty() && !is_web_address(entry.source)) {
        std::filesystem::path const path(entry.source);
        item.file_name = path.filename().string();
        // The extension keeps its dot: "budget-2025.xlsx" gives ".xlsx". A folder such as
        // "old-laptop-2019" has none, and the field stays unset rather than empty.
        if (path.has_extension())
            item.file_extension = path.extension().string();
    }
    // Taken from the table as it stands, absent or not. The sample paths are never looked up on
    // disk, so they need not exist.
    item.file_size = entry.size;
    return item;
}

} // namespace

// One item for each entry, in the order of the table, with titles and times unchanged.
std::vector<db::Item> realistic_library(db::TimePoint now)
{
    std::vector<db::Item> items;
    for (auto const& entry : ENTRIES)
        items.push_back(item_of(entry, now, std::string(entry.title), 0));
    return items;
}

// Gives exactly `count` items, none for 0. A count below the size of the table yields just its
// first entries, so the later views stay empty.
std::vector<db::Item> generated_library(db::TimePoint now, std::size_t count)
{
    // Taken from the table itself, so entries can be added or removed without touching the
    // arithmetic below.
    constexpr std::size_t KINDS = std::size(ENTRIES);
    std::vector<db::Item> items;
    items.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        // The remainder picks the entry and the quotient tells the round. For n equal to KINDS
        // they are 0 and 1: the first entry again, titled with " (2)" at the end and set 37
        // minutes back.
        auto const& entry = ENTRIES[n % KINDS];
        // Signed, because it is multiplied into minutes that are subtracted from times which may
        // already be negative.
        auto const round = static_cast<Minutes>(n / KINDS);
        // Each round of the entries lies a little further back, so that the
        // lists keep an order and the views spread over many days.
        auto title = round == 0 ? std::string(entry.title) : std::string(entry.title) + " (" + std::to_string(round + 1) + ")";
        // 37 minutes a round add up slowly: round 40 lies 1480 minutes back, just over one day. An
        // entry due shortly in the first round is thus overdue in later ones, so the views do not
        // all grow at the same rate.
        items.push_back(item_of(entry, now, std::move(title), round * 37));
    }
    return items;
}

// Stops at the first step that fails and returns its error; a folder or database file made before
// that is left in place. On success the result is that of import_snapshot.
Result<std::int64_t> fill_database(std::string const& path, std::vector<db::Item> const& items,
    db::SettingsMap const& settings)
{
    // Empty for a bare file name such as "library.db", which lies in the current folder. There is
    // nothing to make then, and the call is skipped because an empty path is not a folder that can
    // be created.
    auto const folder = path_from_utf8(path).parent_path();
    // Stays clear when no folder has to be made, so the check below passes then too. A folder that
    // already exists is no error either.
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    if (error)
        return failure("Cannot make the folder " + path_to_utf8(folder) + ": " + error.message());
    // Opened only once the folder is there, so a folder that could not be made is reported by its
    // own path and reason.
    auto connection = db::open_connection(path);
    if (!connection)
        return failure(connection.error());
    // The schema has to be in place before the import, which writes its rows into those tables.
    if (auto ready = db::init_database(*connection); !ready)
        return failure(ready.error());
    // One transaction, as every import: a hundred thousand items are written in seconds.
    return db::import_snapshot(*connection, items, settings);
}

} // namespace quorvel::library
