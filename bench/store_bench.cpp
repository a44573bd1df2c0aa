// Times the item store's operations next to the bare SQL each one runs, on
// generated stores of 10,000 and 100,000 items, and ends with a table of the
// two times and their ratio: what the store costs on top of SQLite itself.
//
// Each pair shares its connection (or, for writes, an identical copy of the
// file), so that the only difference between the two figures is the store's
// own work: preparing, binding, reading rows into items, JSON.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "base/result.h"
#include "db/connection.h"
#include "db/record.h"
#include "db/schema.h"
#include "db/store.h"
#include "db/time_text.h"
#include "db/views.h"

namespace {

namespace fs = std::filesystem;

using quorvel::failure;
using quorvel::Result;
using quorvel::db::Connection;
using quorvel::db::Item;
using quorvel::db::NewItem;
using quorvel::db::StmtHandle;
using quorvel::db::TimePoint;

// Builds one SQLite store per size in a temporary folder, times each operation through the store's
// functions and as plain prepared statements, and prints both with their ratio. ItemMaker turns a
// seeded generator into items, build_store writes them to a file and copies it, and StoreBench
// holds the connections, statements and sample items that the timed loops use. The run goes in a
// fixed order: build and open each store, note how many rows each read answers, register the
// benchmarks, run them, then print the summary from the best times the reporter kept. Registered
// benchmarks hold references to their StoreBench, so those objects must live until the run is
// over. Names made by bench_name tie registration, recorded times and row notes together, so the
// three must build them alike.
constexpr std::array<std::size_t, 2> STORE_SIZES { 10'000, 100'000 };

// Chosen from the vocabulary below by their document frequency in the
// generated stores: the common word is in about 8% of the items; the rare one
// is planted in six, whatever the size (see ItemMaker), of which a deleted one
// may drop out. Neither begins another indexed word, so the prefix query the
// search builds matches only the word itself.
constexpr std::string_view COMMON_WORD = "coffee";
// The planted word must equal the one searched for, so this has to stay the same as the first
// entry of RARE_WORDS; plant_rare_word writes this constant and takes only the companions from
// that table.
constexpr std::string_view RARE_WORD = "quetzal";

// ---------------------------------------------------------------------------
// Deterministic data

// splitmix64: small, fast and identical on every platform and standard
// library (unlike the <random> distributions), so every run builds the same
// stores and the figures of two runs can be compared.
class Random {
public:
    // Any seed will do, zero included, because next() adds a nonzero constant to the state before
    // mixing it.
    explicit Random(std::uint64_t seed)
        : m_state(seed)
    {
    }

    // The state moves by a fixed odd step and the output is a scrambled copy of it, so the
    // sequence depends on nothing but the seed and the number of calls so far.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

    // In [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // In [low, high].
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        // The span is counted in unsigned arithmetic and includes both ends: between(1, 3) takes
        // next() % 3, which is 0 to 2, and adds 1. It needs low <= high and a span smaller than
        // the full 64-bit range, or the divisor could become 0.
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result is at least 0 and strictly below 1, which WordSampler and the cumulative thresholds
    // in ItemMaker rely on.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // As unit() stays below 1, chance(1) is true every time and chance(0) is false every time.
    // Each call uses up one draw, whatever the answer.
    bool chance(double p) { return unit() < p; }

    // Returns a reference into the table, so the table must outlive the use; the tables here are
    // constants. An empty array would make below() divide by zero.
    template <typename T, std::size_t N> T const& pick(std::array<T, N> const& from) { return from[below(N)]; }

private:
    std::uint64_t m_state;
};

// Content words, drawn with Zipf weights in this order: the first few are in
// a large share of the items, the last few in well under one percent.
constexpr auto VOCABULARY = std::to_array<std::string_view>({ "project", "notes", "review", "budget", "meeting",
    "travel", "kitchen", "garden", "report", "photos", "article", "recipe", "invoice", "weekend", "family", "school",
    "music", "ideas", "summer", "house", "coffee", "winter", "design", "friends", "bicycle", "planning", "tickets",
    "library", "research", "insurance", "apartment", "dinner", "flight", "hotel", "museum", "podcast", "lecture",
    "contract", "receipt", "repair", "harvest", "camping", "backpack", "mountain", "river", "beach", "island", "ferry",
    "station", "passport", "embassy", "spanish", "grammar", "python", "compiler", "database", "server", "backup",
    "laptop", "keyboard", "monitor", "printer", "router", "firmware", "deploy", "refactor", "profiler", "kernel",
    "network", "password", "calendar", "spreadsheet", "slides", "conference", "workshop", "episode", "documentary",
    "trailer", "album", "concert", "guitar", "piano", "lesson", "chords", "novel", "chapter", "poetry", "essay",
    "newsletter", "magazine", "journal", "archive", "vacation", "wedding", "birthday", "gift", "party", "lunch",
    "breakfast", "groceries", "market", "cheese", "olive", "tomato", "pasta", "soup", "salad", "curry", "spices",
    "oven", "fridge", "freezer", "dishwasher", "plumber", "electrician", "heating", "boiler", "insulation", "solar",
    "battery", "charger", "cable", "adapter", "headphones", "speaker", "camera", "lens", "tripod", "drone", "telescope",
    "astronomy", "planets", "galaxy", "physics", "chemistry", "biology", "genetics", "history", "philosophy",
    "economics", "statistics", "algebra", "geometry", "calculus", "puzzle", "chess", "cards", "painting", "sketch",
    "canvas", "pottery", "ceramics", "knitting", "sewing", "fabric", "pattern", "furniture", "woodwork", "carpentry",
    "tools", "drill", "hammer", "ladder", "fence", "hedge", "lawn", "mower", "seeds", "tulips", "roses", "orchard",
    "apples", "compost", "chickens", "beekeeping", "honey", "cider", "wine", "brewing", "whisky", "matcha", "bakery",
    "croissant", "pastry", "chocolate", "dessert", "cookies", "muffins", "pancakes", "waffles", "quarterly", "roadmap",
    "strategy", "hiring", "interview", "onboarding", "feedback", "proposal", "estimate", "deadline", "milestone",
    "sprint", "retrospective", "metrics", "dashboard", "analytics", "customer", "support", "payroll", "pension",
    "mortgage", "savings", "portfolio", "stocks", "bonds", "charity", "donation", "volunteer", "neighbours", "homework",
    "teacher", "parents", "grandma", "uncle", "cousin", "nephew", "puppy", "kitten", "veterinarian", "aquarium", "zoo",
    "circus", "theatre", "cinema", "opera", "ballet", "festival", "carnival", "parade", "holiday", "autumn", "weather",
    "forecast", "storm", "snow", "skiing", "snowboard", "sledge", "skates", "hockey", "football", "basketball",
    "cricket", "rugby", "golf", "sailing", "kayak", "canoe", "fishing", "lighthouse", "harbour", "castle", "cathedral",
    "vineyard", "glacier", "volcano", "desert", "jungle", "safari", "origami", "calligraphy", "typography", "lettering",
    "watercolour", "mosaic", "sculpture", "gallery", "exhibition", "auction", "antiques", "vinyl", "turntable",
    "synthesizer", "ukulele", "violin", "cello", "flute", "trumpet", "choir", "karaoke", "dance", "tango", "salsa",
    "pilates", "meditation", "sleep", "nutrition", "protein", "smoothie", "juicer", "blender", "espresso", "grinder",
    "kettle", "teapot", "mugs", "plates", "cutlery", "napkins", "candles", "lanterns", "curtains", "blinds", "wardrobe",
    "mattress", "pillows", "duvet", "towels", "bathroom", "shower", "faucet", "drain", "gutter", "chimney", "attic",
    "basement", "garage", "driveway", "scooter", "motorbike", "helmet", "tyres", "brakes", "gearbox", "mechanic",
    "parking", "tolls", "motorway" });

// Planted in a fixed number of items, whatever the store's size; the first is
// the one searched for.
constexpr auto RARE_WORDS = std::to_array<std::string_view>({ "quetzal", "zeppelin", "marzipan" });

// Capitalised because the verb opens a task's title as it stands; the other titles made of words
// go through capitalised() instead.
constexpr auto TASK_VERBS = std::to_array<std::string_view>({ "Call", "Buy", "Book", "Read", "Watch", "Fix", "Plan",
    "Email", "Review", "Finish", "Start", "Check", "Renew", "Cancel", "Order", "Return", "Pay", "Clean", "Write",
    "Update", "Sort", "Print", "Try", "Learn", "Visit", "Ask about", "Look into" });
constexpr auto CONNECTIVES
    = std::to_array<std::string_view>({ "the", "for", "about", "with", "and", "new", "old", "my", "our", "next" });
constexpr auto USERS = std::to_array<std::string_view>({ "alice", "bruno", "chen" });
constexpr auto DOMAINS
    = std::to_array<std::string_view>({ "www.northwind-journal.com", "blog.fieldnotes.dev", "video.streamhub.tv",
        "docs.pylon.io", "recipes.kitchenbook.net", "maps.atlasview.org", "forum.makers.club", "en.wikipedia.org" });
constexpr auto TAG_WORDS = std::to_array<std::string_view>({ "work", "personal", "errands", "reading", "travel",
    "finance", "health", "home", "ideas", "urgent", "later", "kids", "car", "learning" });
// Repeated entries weigh the draw: ".pdf" fills three of the ten places and so comes up 30% of the
// time. ".PDF" is a spelling of its own and is stored in capitals.
constexpr auto DOCUMENT_EXTENSIONS = std::to_array<std::string_view>(
    { ".pdf", ".pdf", ".pdf", ".docx", ".odt", ".txt", ".md", ".xlsx", ".pptx", ".PDF" });
// ".tar.gz" is one entry, so file() stores it whole as the extension and not just the part after
// the last dot.
constexpr auto DOWNLOAD_EXTENSIONS
    = std::to_array<std::string_view>({ ".zip", ".tar.gz", ".deb", ".csv", ".iso", ".json", ".epub" });

// Draws vocabulary words so that the word at position r, counted from 1, has a weight of 1/r: the
// second word comes up half as often as the first, and the tenth a tenth as often. Moving a word
// within VOCABULARY therefore changes how common it is, and with it what a search for it costs.
class WordSampler {
public:
    WordSampler()
    {
        // First the running sums of 1, 1/2, 1/3 and so on, then a division by the total, which
        // turns them into a rising table that ends at exactly 1.
        double total = 0;
        for (std::size_t rank = 0; rank < VOCABULARY.size(); ++rank) {
            total += 1.0 / static_cast<double>(rank + 1);
            m_cumulative[rank] = total;
        }
        for (auto& c : m_cumulative)
            c /= total;
    }

    std::string_view sample(Random& random) const
    {
        // Finds the first running sum above the roll. With sums that began 0.15, 0.23, a roll of
        // 0.10 would give the first word and 0.20 the second. A word's share is the gap between
        // its sum and the one before it.
        auto const at = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), random.unit());
        auto const index = static_cast<std::size_t>(at - m_cumulative.begin());
        // The last sum is 1 and the roll is below 1, so a word is found without the clamp; it
        // keeps the index inside the table whatever the rounding.
        return VOCABULARY[std::min(index, VOCABULARY.size() - 1)];
    }

private:
    std::array<double, VOCABULARY.size()> m_cumulative {};
};

// These are 64-bit so that the products below fit: 730 days is about 6.3e16 nanoseconds, far
// beyond 32 bits and well inside the 9.2e18 that an int64 holds.
constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
constexpr std::int64_t NS_PER_MINUTE = 60 * NS_PER_SECOND;
constexpr std::int64_t NS_PER_HOUR = 60 * NS_PER_MINUTE;
constexpr std::int64_t NS_PER_DAY = 24 * NS_PER_HOUR;

// Every time in ItemMaker is a plain count of nanoseconds since the epoch, so ranges can be added
// and drawn as integers. This and the overload below are the ways in; page_time and native_time
// are the ways out.
std::int64_t to_ns(TimePoint t)
{
    return t.time_since_epoch().count();
}

// Joins the two parts of an Instant into one count: 2 seconds and 5 nanos become 2,000,000,005.
std::int64_t to_ns(quorvel::db::Instant at)
{
    return at.seconds * NS_PER_SECOND + at.nanos;
}

// The page's spelling: UTC, three fractional digits, "Z".
std::string page_time(std::int64_t ns)
{
    // Cuts to whole milliseconds and does not round, so 1.2349 s is written as 1.234. The split
    // into seconds and milliseconds expects a time from 1970 on; before that the remainder would
    // be negative and spoil the three-digit field.
    std::int64_t const ms = ns / 1'000'000;
    auto const seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char buffer[64];
    // The usual result, such as 2025-03-01T09:05:07.042Z, has 24 characters, so the buffer has
    // ample room and n is the true length. tm_year counts from 1900 and tm_mon from 0, hence the
    // two additions.
    int const n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
        utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return std::string(buffer, static_cast<std::size_t>(n));
}

// The native spelling, as now_text() writes it.
std::string native_time(std::int64_t ns)
{
    // Keeps the nanoseconds that page_time drops, so a store holds both spellings side by side:
    // this one in created_at, updated_at and completed_at, the page's in scheduled_at and
    // snoozed_until.
    return quorvel::db::format_time_text(TimePoint(std::chrono::nanoseconds(ns)));
}

// Version-4 shaped ids from the generator, so that the stores are the same on
// every run (new_id() draws from the operating system).
std::string make_id(Random& random)
{
    // Two draws give the 32 hex digits, the first 16 from high and the rest from low, most
    // significant digit first: for i = 0 the shift is 60, for i = 15 it is 0.
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::uint64_t const high = random.next();
    std::uint64_t const low = random.next();
    std::string id;
    id.reserve(36);
    for (int i = 0; i < 32; ++i) {
        std::uint64_t const half = i < 16 ? high : low;
        auto digit = static_cast<std::size_t>((half >> (4 * (15 - i % 16))) & 0xf);
        // Digit 12 is the version and is fixed to 4.
        if (i == 12)
            digit = 4;
        // Digit 16 carries the variant: keeping its low two bits and setting the 8 leaves 8, 9, a
        // or b.
        if (i == 16)
            digit = 8 | (digit & 3);
        // A dash before these four digits gives groups of 8, 4, 4, 4 and 12, which makes the 36
        // characters reserved above.
        if (i == 8 || i == 12 || i == 16 || i == 20)
            id += '-';
        id += HEX_DIGITS[digit];
    }
    return id;
}

// Makes the items of one store: a mix of typed tasks, notes, links and files
// under a home folder, about 30% with a time (overdue, today or to come), some
// done, a few deleted, some put off to "someday".
class ItemMaker {
public:
    // The time and the bounds of its day are fixed once, so each item of a store is overdue, due
    // today or to come against the same moment, however long the building takes. A store_size
    // below six turns the rare words off.
    ItemMaker(std::uint64_t seed, std::size_t store_size, TimePoint now)
        : m_random(seed)
        , m_store_size(store_size)
        , m_now(to_ns(now))
        , m_today_start(to_ns(quorvel::db::start_of_today(now)))
        , m_today_end(to_ns(quorvel::db::end_of_today(now)))
    {
    }

    // All the steps draw from one generator, so adding, removing or moving a draw anywhere changes
    // this item and those after it, and figures from before such a change no longer compare. The
    // order matters for the fields too: fill_content sets a category and sometimes a note that the
    // later steps replace or extend.
    Item make(std::size_t index)
    {
        Item item;
        item.id = make_id(m_random);
        // Seven items in ten keep priority 0; the others share 1, 2 and 3 evenly, about 10% each.
        item.priority = m_random.chance(0.7) ? 0 : static_cast<std::int32_t>(m_random.between(1, 3));
        fill_content(item);
        // Applies to every type, so an item of type "note" can have the longer text from
        // fill_content replaced by this one.
        if (m_random.chance(0.35))
            item.note = sentence(static_cast<std::size_t>(m_random.between(6, 40)));
        if (m_random.chance(0.3))
            item.tags = tags();
        // Runs after fill_content, whose category it overrides. The status is left alone, so such
        // an item may still be open, done or deleted.
        if (m_random.chance(0.08))
            item.category = "someday";
        // Has to follow the lines that set the note, since it appends to what is there; a later
        // assignment would wipe the planted word out.
        plant_rare_word(index, item);
        fill_times_and_status(item);
        return item;
    }

private:
    // Joins drawn words with the separator between them and none at the ends: three words and '-'
    // give something like "garden-travel-soup". A word may repeat, and a count of 0 gives an empty
    // string.
    std::string words(std::size_t count, char separator)
    {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                out += separator;
            out += m_sampler.sample(m_random);
        }
        return out;
    }

    // Mixes connectives, a quarter of the words, with drawn vocabulary, so notes hold fewer
    // indexed content words than their length suggests. The text ends in a full stop, even for a
    // count of 0.
    std::string sentence(std::size_t count)
    {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            // The second chance is drawn only when the first fails: 8% of the gaps get a full
            // stop, about 4.6% (5% of the other 92%) a comma and the rest a space.
            if (i)
                out += m_random.chance(0.08) ? ". " : m_random.chance(0.05) ? ", " : " ";
            out += m_random.chance(0.25) ? m_random.pick(CONNECTIVES) : m_sampler.sample(m_random);
        }
        out += '.';
        return out;
    }

    // Handles ASCII letters only, which is enough for the vocabulary. An empty string, or one that
    // starts with anything but a to z, comes back unchanged.
    std::string capitalised(std::string text)
    {
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
            text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }

    // One to three tags in a single comma-separated string, the form the tags column holds. Tags
    // are drawn independently, so the same one can appear twice.
    std::string tags()
    {
        std::string out(m_random.pick(TAG_WORDS));
        for (auto extra = m_random.between(0, 2); extra > 0; --extra) {
            out += ", ";
            out += m_random.pick(TAG_WORDS);
        }
        return out;
    }

    std::string home() { return "/home/" + std::string(m_random.pick(USERS)); }

    // Fills the file fields so that they agree with each other: "tax-garden" with ".pdf" in
    // /home/chen/Documents gives that file name, the path /home/chen/Documents/tax-garden.pdf, the
    // extension with its dot, and the full file name as title. file_name must be set first,
    // because the path and the title are read back from it.
    void file(Item& item, std::string const& folder, std::string const& name, std::string_view extension,
        std::int64_t min_size, std::int64_t max_size)
    {
        item.file_name = name + std::string(extension);
        item.file_extension = std::string(extension);
        item.source_path = folder + "/" + *item.file_name;
        item.file_size = m_random.between(min_size, max_size);
        item.title = *item.file_name;
    }

    // One roll picks the type against rising limits, so each share is the gap between neighbours:
    // 30% tasks, 12% notes, 18% documents, 6% files, 6% images, 4% videos, 3% folders and the
    // remaining 21% links. A roll of 0.63, for example, passes 0.60 and stops below 0.66, a file.
    // Changing one limit changes two shares.
    void fill_content(Item& item)
    {
        double const roll = m_random.unit();
        if (roll < 0.30) {
            item.item_type = "task";
            item.category = "do";
            item.title = std::string(m_random.pick(TASK_VERBS)) + " "
                + (m_random.chance(0.4) ? std::string(m_random.pick(CONNECTIVES)) + " " : std::string())
                + words(static_cast<std::size_t>(m_random.between(1, 4)), ' ');
        } else if (roll < 0.42) {
            item.item_type = "note";
            item.category = "do";
            item.title = capitalised(words(static_cast<std::size_t>(m_random.between(2, 6)), ' '));
            item.note = sentence(static_cast<std::size_t>(m_random.between(15, 60)));
        } else if (roll < 0.60) {
            item.item_type = "document";
            item.category = m_random.chance(0.6) ? "read" : "do";
            file(item, home() + "/Documents" + (m_random.chance(0.4) ? "/" + words(1, ' ') : std::string()),
                words(static_cast<std::size_t>(m_random.between(1, 4)), '-'), m_random.pick(DOCUMENT_EXTENSIONS),
                20'000, 8'000'000);
        } else if (roll < 0.66) {
            item.item_type = "file";
            item.category = "do";
            file(item, home() + "/Downloads", words(static_cast<std::size_t>(m_random.between(1, 3)), '_'),
                m_random.pick(DOWNLOAD_EXTENSIONS), 1'000, 500'000'000);
        } else if (roll < 0.72) {
            item.item_type = "image";
            item.category = "do";
            // The number is below 10,000 and padded to four digits, so "-0042" and its end mark
            // take 6 of the 16 bytes.
            char number[16];
            std::snprintf(number, sizeof number, "-%04d", static_cast<int>(m_random.below(10'000)));
            file(item, home() + "/Pictures/" + std::to_string(m_random.between(2015, 2025)), words(1, '-') + number,
                m_random.chance(0.7) ? ".jpg" : ".png", 200'000, 6'000'000);
        } else if (roll < 0.76) {
            item.item_type = "video";
            item.category = "watch";
            file(item, home() + "/Videos", words(2, '-'), m_random.chance(0.7) ? ".mp4" : ".mkv", 20'000'000,
                2'000'000'000);
        } else if (roll < 0.79) {
            // A folder gets a name and a path but no extension and no size, so those columns are
            // bound as NULL.
            item.item_type = "folder";
            item.category = "files";
            std::string const name = words(2, '-');
            item.source_path = home() + "/Projects/" + name;
            item.file_name = name;
            item.title = name;
        } else {
            item.item_type = "url";
            double const kind = m_random.unit();
            // One roll for three outcomes: 60% "read", 25% "watch" and 15% "visit".
            item.category = kind < 0.6 ? "read" : kind < 0.85 ? "watch" : "visit";
            item.source_path = "https://" + std::string(m_random.pick(DOMAINS)) + "/" + words(1, ' ') + "/"
                + words(static_cast<std::size_t>(m_random.between(2, 5)), '-');
            // In three links out of ten the title is the address itself, so the same words are
            // indexed in both the title and the source_path columns.
            item.title = m_random.chance(0.3)
                ? *item.source_path
                : capitalised(words(static_cast<std::size_t>(m_random.between(3, 7)), ' '));
        }
    }

    void plant_rare_word(std::size_t index, Item& item)
    {
        // Six items whatever the size, so that the rare search answers a
        // handful at 10,000 and at 100,000 alike.
        std::size_t const stride = m_store_size / 6;
        // The test for 0 comes first because it also guards the remainder. With 10,000 items the
        // stride is 1,666 and the hits are 7, 1,673, 3,339, 5,005, 6,671 and 8,337; the next,
        // 10,003, is past the end. With 100,000 the stride is 16,666 and there are six again.
        if (stride == 0 || index % stride != 7)
            return;
        // Adds 1 to skip the searched word itself, so the six items alternate between the two
        // other rare words, three each.
        std::string_view const companion = RARE_WORDS[1 + (index / stride) % (RARE_WORDS.size() - 1)];
        // An item without a note gets a short one to hold the words; otherwise they are added
        // after the existing text.
        item.note = item.note.value_or("Remember the") + " " + std::string(RARE_WORD) + " " + std::string(companion);
    }

    // Sets the timestamps first and the status last, since the status depends on whether a time
    // was given and whether it has passed. Created, updated and completed times do not lie in the
    // future; scheduled and snoozed ones may.
    void fill_times_and_status(Item& item)
    {
        // The creation time is between an hour and two years back. The last term adds less than a
        // microsecond, so it cannot carry the time past now.
        std::int64_t const created = m_now - m_random.between(NS_PER_HOUR, 730 * NS_PER_DAY) + m_random.between(0, 999);
        std::int64_t const age = m_now - created;
        // Limited by the item's age, so that an update does not fall after now: an item 10 days
        // old was updated within those 10 days, one 400 days old within its first 45.
        std::int64_t const updated = created + m_random.between(0, std::min(age, 45 * NS_PER_DAY));
        item.created_at = native_time(created);
        item.updated_at = native_time(updated);

        std::optional<std::int64_t> scheduled;
        // Of the items with a time, 40% lie in the past, 15% somewhere in today (before or after
        // now) and 45% at least an hour ahead. The limit 0.55 is cumulative, as in fill_content.
        if (m_random.chance(0.30)) {
            double const when = m_random.unit();
            if (when < 0.40)
                scheduled = m_now - m_random.between(10 * NS_PER_MINUTE, 60 * NS_PER_DAY);
            else if (when < 0.55)
                scheduled = m_random.between(m_today_start, m_today_end);
            else
                scheduled = m_now + m_random.between(NS_PER_HOUR, 120 * NS_PER_DAY);
            item.scheduled_at = page_time(*scheduled);
        }

        // 2% are deleted and 15% done, whether or not they have a time; a deleted or done item
        // keeps its scheduled_at. The other 83% are open, "scheduled" with a time and "inbox"
        // without.
        double const fate = m_random.unit();
        if (fate < 0.02) {
            item.status = "deleted";
        } else if (fate < 0.17) {
            item.status = "done";
            item.completed_at = item.updated_at;
            // A reminder can only have fired for a time that has passed. The tests run left to
            // right, so *scheduled is read only when there is one, and the chance is drawn only
            // for a past time.
            item.reminder_fired = scheduled && *scheduled <= m_now && m_random.chance(0.5);
        } else if (scheduled) {
            item.status = "scheduled";
            if (m_random.chance(0.10)) {
                // A snooze moves the time itself and re-arms the reminder.
                item.scheduled_at = page_time(m_now + m_random.between(-2 * NS_PER_DAY, 3 * NS_PER_DAY));
                // Both columns hold the same text. The new time falls between two days ago and
                // three days ahead, so about two in five snoozed items are already due again.
                item.snoozed_until = item.scheduled_at;
            } else {
                // About 60% of the overdue reminders count as fired; the rest keep the flag at 0
                // and are part of what the due query has to find.
                item.reminder_fired = *scheduled <= m_now && m_random.chance(0.6);
            }
        } else {
            item.status = "inbox";
        }
    }

    Random m_random;
    WordSampler m_sampler;
    // Used only to space the rare words.
    std::size_t m_store_size;
    std::int64_t m_now;
    std::int64_t m_today_start;
    std::int64_t m_today_end;
};

// Keeps only what a caller of insert_item supplies; id, status, timestamps and reminder state are
// dropped. The values are matched by position, so a field added to or moved within NewItem needs
// the same change here.
NewItem new_item_from(Item const& item)
{
    return NewItem { item.title, item.item_type, item.source_path, item.note, item.category, item.priority,
        item.scheduled_at, item.file_name, item.file_extension, item.file_size, item.tags };
}

// ---------------------------------------------------------------------------
// Bare SQLite

// The caller keeps the text alive until the statement has run.
void bind_text(sqlite3_stmt* statement, int index, std::string_view text)
{
    // SQLITE_STATIC makes SQLite keep the pointer and take no copy, which leaves copying out of
    // the measured time. A temporary string passed here would be gone before the step.
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// An absent value is stored as NULL, not as an empty string. Callers wrap plain strings in
// std::string_view, because a std::string converts equally well to either overload and the call
// would be ambiguous.
void bind_text(sqlite3_stmt* statement, int index, std::optional<std::string> const& text)
{
    if (text)
        bind_text(statement, index, std::string_view(*text));
    else
        sqlite3_bind_null(statement, index);
}

// Takes narrower integers as well, such as the priority and the 0 or 1 of the reminder flag;
// nothing but an empty optional becomes NULL.
void bind_integer(sqlite3_stmt* statement, int index, std::optional<std::int64_t> value)
{
    if (value)
        sqlite3_bind_int64(statement, index, *value);
    else
        sqlite3_bind_null(statement, index);
}

// The length is passed along, so the text need not end in a zero byte. Only the first statement in
// it is compiled; scripts with several go through exec.
Result<StmtHandle> prepare(sqlite3* db, std::string_view sql)
{
    sqlite3_stmt* raw = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and run many times.
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr)
        != SQLITE_OK) {
        // Takes ownership of whatever came back. It is released only after the return value is
        // built, so the error message is read before any clean-up on the connection.
        StmtHandle discard(raw);
        return failure(std::string(sqlite3_errmsg(db)) + " in: " + std::string(sql));
    }
    return StmtHandle(raw);
}

// Runs every statement in the text, in order, and stops at the first that fails. Earlier ones keep
// their effect unless the script or the caller opened a transaction.
Result<void> exec(sqlite3* db, std::string_view sql)
{
    // sqlite3_exec needs a terminated string, which a string_view does not promise.
    std::string const script(sql);
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failure(sqlite3_errmsg(db));
    return {};
}

// Steps to the end reading every column of every row, as any caller that
// copies the values out must; answers the number of rows, or nothing when the
// statement failed.
std::optional<std::size_t> drain(sqlite3_stmt* statement)
{
    // The column count is fixed once the statement is prepared, so it is read once and not per
    // row.
    int const columns = sqlite3_column_count(statement);
    std::size_t rows = 0;
    std::size_t bytes = 0;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                // The sum is only a sink: integers add their value and texts their length, so the
                // number means nothing but depends on each value read.
                bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, c));
                break;
            case SQLITE_TEXT: {
                // The text is asked for before its length, so that the byte count belongs to the
                // form just fetched. SQLite owns the pointer, and it holds only until the next
                // step or reset.
                auto const* text = sqlite3_column_text(statement, c);
                benchmark::DoNotOptimize(text);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
                break;
            }
            default:
                break;
            }
        }
    }
    // Without this the compiler could see that the sum is unused and drop the additions.
    benchmark::DoNotOptimize(bytes);
    // Runs on success and on failure alike: it ends the read and makes the statement ready for the
    // next call. Bindings survive it, which lets callers bind once and drain many times. rc still
    // holds the result of the last step.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return rows;
}

// The statements the store runs, spelled out here so that the bare figures
// measure SQLite on exactly the same work.
std::string const ITEM_COLUMNS(quorvel::db::COLUMNS);

// Built when the program starts, from ITEM_COLUMNS above; initialisation follows the order of the
// file, so these strings must stay below the ones they use.
std::string const ALL_QUERY
    = "SELECT " + ITEM_COLUMNS + " FROM items WHERE status != 'deleted' ORDER BY updated_at DESC";

// Puts the table name before each column by adding it at the start and after each space: "id,
// title" becomes "items.id, items.title". This needs a list with exactly one space after each
// comma and none elsewhere.
std::string qualified(std::string_view columns)
{
    std::string out = "items.";
    for (char const c : columns) {
        out += c;
        if (c == ' ')
            out += "items.";
    }
    return out;
}

// The columns are qualified because title, note and others exist in both joined tables, and a bare
// name would be ambiguous. In FTS5 a smaller rank is a better match, so the plain ascending order
// puts the best first.
std::string const SEARCH_QUERY = "SELECT " + qualified(quorvel::db::COLUMNS)
    + " FROM items_fts JOIN items ON items.rowid = items_fts.rowid"
      " WHERE items_fts MATCH ?1 AND items.status != 'deleted' ORDER BY items_fts.rank";

// A snoozed item is judged by its snooze time alone; scheduled_at counts only when there is no
// snooze. instant_key is not built into SQLite, so this prepares only on a connection that has the
// function registered. ?1 appears twice but is bound once.
std::string const DUE_QUERY = "SELECT " + ITEM_COLUMNS
    + " FROM items WHERE status='scheduled' AND reminder_fired = 0 AND ("
      "(snoozed_until IS NOT NULL AND instant_key(snoozed_until) <= ?1) OR "
      "(snoozed_until IS NULL AND scheduled_at IS NOT NULL AND instant_key(scheduled_at) <= ?1))";

// What count_views runs: every open item in one category, and the done ones.
constexpr std::array<std::string_view, 2> COUNT_QUERIES {
    "SELECT CASE WHEN status = 'someday' THEN 'someday' WHEN target IS NULL THEN CASE WHEN category = 'someday' "
    "THEN 'someday' ELSE 'inbox' END WHEN instant_key(target) IS NULL THEN 'inbox' WHEN instant_key(target) <= ?1 "
    "THEN 'today' ELSE 'upcoming' END AS view, COUNT(*) FROM (SELECT status, category, "
    "COALESCE(NULLIF(snoozed_until, ''), NULLIF(scheduled_at, '')) AS target FROM items "
    "WHERE status NOT IN ('done', 'deleted')) GROUP BY view",
    "SELECT COUNT(*) FROM items WHERE status='done'",
};

// Has 14 parameters for 18 columns: reminder_fired, snoozed_until and completed_at are written as
// constants, and ?10 fills both created_at and updated_at. The positions follow the order of
// COLUMNS, as do the binds in insert_sql, so a changed column list means changing both.
std::string const INSERT_NEW_QUERY = "INSERT INTO items (" + ITEM_COLUMNS
    + ")\n         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, NULL, NULL, ?10, ?10, ?11, ?12, ?13, ?14)";

// One parameter per column, in the order of COLUMNS; bulk_insert binds by the same numbers.
std::string const INSERT_ROW_QUERY = "INSERT INTO items (" + ITEM_COLUMNS
    + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)";

// The full-text rebuild of start-up, without the rest of the initialisation.
constexpr std::string_view REBUILD_SCRIPT = R"sql(
DROP TRIGGER IF EXISTS items_ai;
DROP TRIGGER IF EXISTS items_ad;
DROP TRIGGER IF EXISTS items_au;
DROP TABLE IF EXISTS items_fts;
CREATE VIRTUAL TABLE items_fts USING fts5(
    title, note, file_name, source_path, tags,
    content='items', content_rowid='rowid'
);
INSERT INTO items_fts(rowid, title, note, file_name, source_path, tags)
    SELECT rowid, title, note, file_name, source_path, tags FROM items;
CREATE TRIGGER IF NOT EXISTS items_ai AFTER INSERT ON items BEGIN
    INSERT INTO items_fts(rowid, title, note, file_name, source_path, tags)
    VALUES (new.rowid, new.title, new.note, new.file_name, new.source_path, new.tags);
END;
CREATE TRIGGER IF NOT EXISTS items_ad AFTER DELETE ON items BEGIN
    INSERT INTO items_fts(items_fts, rowid, title, note, file_name, source_path, tags)
    VALUES ('delete', old.rowid, old.title, old.note, old.file_name, old.source_path, old.tags);
END;
CREATE TRIGGER IF NOT EXISTS items_au AFTER UPDATE ON items BEGIN
    INSERT INTO items_fts(items_fts, rowid, title, note, file_name, source_path, tags)
    VALUES ('delete', old.rowid, old.title, old.note, old.file_name, old.source_path, old.tags);
    INSERT INTO items_fts(rowid, title, note, file_name, source_path, tags)
    VALUES (new.rowid, new.title, new.note, new.file_name, new.source_path, new.tags);
END;
)sql";

// ---------------------------------------------------------------------------
// Stores on disk

class TempFolder {
public:
    // Answers an owner for a fresh folder, whose removal takes the databases inside with it, along
    // with any side files SQLite leaves next to them.
    static Result<TempFolder> make()
    {
        std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer,
        // and pattern holds the real name afterwards.
        if (!mkdtemp(pattern.data()))
            return failure("Cannot make a temporary folder under " + fs::temp_directory_path().string());
        return TempFolder(fs::path(pattern));
    }

    // The source is left with an empty path, which its destructor takes as nothing to remove.
    // Otherwise the folder would be deleted when the moved-from object dies, with the stores still
    // in use.
    TempFolder(TempFolder&& other) noexcept
        : m_path(std::exchange(other.m_path, {}))
    {
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
    ~TempFolder()
    {
        if (!m_path.empty()) {
            // The overload with an error code does not report failure by throwing, which matters
            // inside a destructor; a folder that cannot be removed is left behind.
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }

    fs::path const& path() const { return m_path; }

private:
    explicit TempFolder(fs::path path)
        : m_path(std::move(path))
    {
    }

    fs::path m_path;
};

// The paths of one store's four files. The last three start as copies of reads, so that writes do
// not change what the read benchmarks see and each insert side grows its own file.
struct StoreFiles {
    std::size_t size = 0;
    fs::path reads; // every read, store and bare, on one connection
    fs::path store_inserts; // on a connection kept open, as the command worker keeps its own
    fs::path sql_inserts;
    fs::path rebuilds;
};

// Fills the table through one reused statement. The caller opens and commits the transaction; on
// an error this returns with it still open, and closing the connection rolls it back.
Result<void> bulk_insert(Connection& db, std::size_t size, TimePoint now)
{
    auto statement = prepare(db.handle(), INSERT_ROW_QUERY);
    if (!statement)
        return failure(statement.error());
    sqlite3_stmt* st = statement->get();
    // The size is part of the seed, so the larger store is a different set of items and not the
    // smaller one extended.
    ItemMaker maker(0x51a7e5 + size, size, now);
    for (std::size_t i = 0; i < size; ++i) {
        // The item must live until the step below, since the binds keep pointers into its strings.
        Item const item = maker.make(i);
        bind_text(st, 1, std::string_view(item.id));
        bind_text(st, 2, std::string_view(item.title));
        bind_text(st, 3, std::string_view(item.item_type));
        bind_text(st, 4, item.source_path);
        bind_text(st, 5, item.note);
        bind_text(st, 6, std::string_view(item.category));
        bind_integer(st, 7, item.priority);
        bind_text(st, 8, std::string_view(item.status));
        bind_text(st, 9, item.scheduled_at);
        bind_integer(st, 10, item.reminder_fired ? 1 : 0);
        bind_text(st, 11, item.snoozed_until);
        bind_text(st, 12, item.completed_at);
        bind_text(st, 13, std::string_view(item.created_at));
        bind_text(st, 14, std::string_view(item.updated_at));
        bind_text(st, 15, item.file_name);
        bind_text(st, 16, item.file_extension);
        bind_integer(st, 17, item.file_size);
        bind_text(st, 18, item.tags);
        if (sqlite3_step(st) != SQLITE_DONE)
            return failure(sqlite3_errmsg(db.handle()));
        // SQLite refuses new bindings on a statement that has been stepped and not reset. All 18
        // values are bound again for each row, so nothing carries over from the item before.
        sqlite3_reset(st);
    }
    return {};
}

// Builds the store as one transaction of plain INSERTs (the insert trigger is
// dropped meanwhile, so rows are not indexed one by one), then lets start-up
// initialisation build the full-text index as it would for a real file.
Result<StoreFiles> build_store(fs::path const& folder, std::size_t size, TimePoint now)
{
    StoreFiles files;
    files.size = size;
    std::string const stem = "store-" + std::to_string(size);
    files.reads = folder / (stem + ".db");
    {
        // Opened in a block of its own, so the connection is closed before the file is copied.
        auto db = Connection::open(files.reads.string());
        if (!db)
            return failure(db.error());
        if (auto ok = quorvel::db::init_database(*db); !ok)
            return failure(ok.error());
        // A throw-away file: no syncing, and a page cache that holds it whole.
        if (auto ok = exec(db->handle(), "PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;"); !ok)
            return failure(ok.error());
        // There is no IF EXISTS: the trigger has to be there from the initialisation above, and
        // the build stops with an error if it is not.
        if (auto ok = exec(db->handle(), "DROP TRIGGER items_ai; BEGIN;"); !ok)
            return failure(ok.error());
        if (auto ok = bulk_insert(*db, size, now); !ok)
            return failure(ok.error());
        if (auto ok = exec(db->handle(), "COMMIT;"); !ok)
            return failure(ok.error());
        if (auto ok = quorvel::db::init_database(*db); !ok)
            return failure(ok.error());
        // Moves what is still in the write-ahead log into the main file. The copies below take
        // only that file and would otherwise miss recent pages.
        if (auto ok = exec(db->handle(), "PRAGMA wal_checkpoint(TRUNCATE);"); !ok)
            return failure(ok.error());
    }
    files.store_inserts = folder / (stem + "-store-inserts.db");
    files.sql_inserts = folder / (stem + "-sql-inserts.db");
    files.rebuilds = folder / (stem + "-rebuilds.db");
    std::error_code error;
    // copy_file does not overwrite an existing file; the names are new in a fresh folder. The
    // first failure ends the build, and the files already made go with the folder.
    for (auto const* copy : { &files.store_inserts, &files.sql_inserts, &files.rebuilds }) {
        if (!fs::copy_file(files.reads, *copy, error))
            return failure("Cannot copy " + files.reads.string() + ": " + error.message());
    }
    return files;
}

// ---------------------------------------------------------------------------
// The benchmarks

class StoreBench {
public:
    // Opens the four connections and prepares the statements, or answers the first error. The
    // result sits behind a pointer because the registered benchmarks refer to the object by
    // address, which must not change when the pointer is moved into a list.
    static Result<std::unique_ptr<StoreBench>> open(StoreFiles const& files)
    {
        auto reads = quorvel::db::open_connection(files.reads.string());
        if (!reads)
            return failure(reads.error());
        auto store_inserts = quorvel::db::open_connection(files.store_inserts.string());
        if (!store_inserts)
            return failure(store_inserts.error());
        auto inserts = quorvel::db::open_connection(files.sql_inserts.string());
        if (!inserts)
            return failure(inserts.error());
        auto rebuilds = quorvel::db::open_connection(files.rebuilds.string());
        if (!rebuilds)
            return failure(rebuilds.error());
        // Uses new directly because the constructor is private and out of reach for make_unique.
        auto bench = std::unique_ptr<StoreBench>(
            new StoreBench(files, std::move(*reads), std::move(*store_inserts), std::move(*inserts), std::move(*rebuilds)));
        if (auto ok = bench->prepare_all(); !ok)
            return failure(ok.error());
        return bench;
    }

    std::size_t size() const { return m_files.size; }

    // Each pass adds a row for good, so the store grows while it is measured; insert_sql does the
    // same on its own copy. Only the call, the read-back and the JSON are in the loop, as the
    // samples were made beforehand.
    void insert_store(benchmark::State& state)
    {
        for (auto _ : state) {
            auto item = quorvel::db::insert_item(m_store_inserts, next_sample());
            if (!item) {
                state.SkipWithError(item.error().c_str());
                break;
            }
            // What add_item sends to the page.
            std::string const text = quorvel::to_json_text(quorvel::db::item_to_json(*item));
            benchmark::DoNotOptimize(text.data());
        }
    }

    void insert_sql(benchmark::State& state)
    {
        sqlite3_stmt* st = m_insert.get();
        // One timestamp serves the whole run of the loop, so reading and formatting the clock is
        // not part of the bare figure.
        std::string const now = quorvel::db::now_text();
        // The function is called several times, for calibration and for each repetition. Seeding
        // with the running insert count gives each call other ids; a fixed seed would insert the
        // same ids again.
        Random ids(m_inserted);
        for (auto _ : state) {
            NewItem const& item = next_sample();
            // A named variable, because the bind keeps a pointer to it until the step.
            std::string const id = make_id(ids);
            bind_text(st, 1, std::string_view(id));
            bind_text(st, 2, std::string_view(item.title));
            // The fallbacks for type and category, and the status drawn from whether there is a
            // time, are worked out here because the SQL has no defaults for them.
            bind_text(st, 3, item.item_type ? std::string_view(*item.item_type) : "task");
            bind_text(st, 4, item.source_path);
            bind_text(st, 5, item.note);
            bind_text(st, 6, item.category ? std::string_view(*item.category) : "do");
            bind_integer(st, 7, item.priority.value_or(0));
            bind_text(st, 8, std::string_view(item.scheduled_at ? "scheduled" : "inbox"));
            bind_text(st, 9, item.scheduled_at);
            bind_text(st, 10, std::string_view(now));
            bind_text(st, 11, item.file_name);
            bind_text(st, 12, item.file_extension);
            bind_integer(st, 13, item.file_size);
            bind_text(st, 14, item.tags);
            int const rc = sqlite3_step(st);
            // Reset before the check, so the statement is ready again and its write is finished on
            // both paths; rc was saved first.
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(m_sql_inserts.handle()));
                break;
            }
        }
    }

    void list_all_store(benchmark::State& state)
    {
        std::string const view = "all";
        for (auto _ : state) {
            // What get_items sends to the page, written as it does.
            auto text = quorvel::db::list_view_json_text(m_reads, view);
            if (!text) {
                state.SkipWithError(text.error().c_str());
                break;
            }
            benchmark::DoNotOptimize(text->data());
        }
    }

    // Reads the same rows as list_all_store but stops at the items, so the gap between the two
    // shows what writing JSON adds. The summary sets it against the bare figure of list_all.
    void list_items_store(benchmark::State& state)
    {
        std::string const view = "all";
        for (auto _ : state) {
            auto items = quorvel::db::list_view(m_reads, view);
            if (!items) {
                state.SkipWithError(items.error().c_str());
                break;
            }
            benchmark::DoNotOptimize(items->data());
        }
    }

    void list_all_sql(benchmark::State& state) { drain_each(state, m_select_all.get()); }

    void count_store(benchmark::State& state)
    {
        for (auto _ : state) {
            auto counts = quorvel::db::count_views(m_reads);
            benchmark::DoNotOptimize(counts);
        }
    }

    void count_sql(benchmark::State& state)
    {
        std::string const end = today_end_key();
        // Only the first of the two statements has a parameter. One binding lasts for the whole
        // loop, since resetting keeps it, and end must live as long as the loop does.
        bind_text(m_counts[0].get(), 1, std::string_view(end));
        for (auto _ : state) {
            for (auto const& statement : m_counts) {
                int rc;
                // The comparison below serves as the column number: the grouped query has its
                // count in column 1, after the view name, and the plain one in column 0.
                while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW)
                    benchmark::DoNotOptimize(sqlite3_column_int64(statement.get(), statement.get() == m_counts[0].get()));
                sqlite3_reset(statement.get());
                if (rc != SQLITE_DONE) {
                    state.SkipWithError(sqlite3_errmsg(m_reads.handle()));
                    break;
                }
            }
        }
    }

    void search_store(benchmark::State& state, std::string_view word)
    {
        // The string is made once, outside the loop, so the conversion from a view is not timed.
        std::string const query(word);
        for (auto _ : state) {
            auto items = quorvel::db::search_items(m_reads, query);
            if (!items) {
                state.SkipWithError(items.error().c_str());
                break;
            }
            benchmark::DoNotOptimize(items->data());
        }
    }

    void search_sql(benchmark::State& state, std::string_view word)
    {
        // The star makes it a prefix query: "coffee*". It stays in scope while drain_each runs, as
        // the binding points into it.
        std::string const match = std::string(word) + "*";
        bind_text(m_search.get(), 1, std::string_view(match));
        drain_each(state, m_search.get());
    }

    void due_store(benchmark::State& state)
    {
        for (auto _ : state) {
            auto items = quorvel::db::list_due_items(m_reads);
            if (!items) {
                state.SkipWithError(items.error().c_str());
                break;
            }
            benchmark::DoNotOptimize(items->data());
        }
    }

    void due_sql(benchmark::State& state)
    {
        // The current time is fixed for the whole loop, so each pass answers the same question.
        std::string const now = now_key();
        bind_text(m_due.get(), 1, std::string_view(now));
        drain_each(state, m_due.get());
    }

    // Initialises a store that is already full, so each pass rebuilds the index over the existing
    // rows. rebuild_sql works on the same file and leaves the index table and triggers in place,
    // so the two can run in either order.
    void rebuild_store(benchmark::State& state)
    {
        for (auto _ : state) {
            if (auto ok = quorvel::db::init_database(m_rebuilds); !ok) {
                state.SkipWithError(ok.error().c_str());
                break;
            }
        }
    }

    void rebuild_sql(benchmark::State& state)
    {
        for (auto _ : state) {
            if (auto ok = exec(m_rebuilds.handle(), REBUILD_SCRIPT); !ok) {
                state.SkipWithError(ok.error().c_str());
                break;
            }
        }
    }

    // What each read answers, store and bare, so that the table can show how
    // much work a figure stands for and flag a pair that did different work.
    struct Rows {
        std::size_t store = 0;
        std::size_t sql = 0;
    };

    // A failed query counts as 0 rows on its side, so a failure on one side alone appears in the
    // table as a difference.
    Rows rows_of_all()
    {
        auto items = quorvel::db::list_view(m_reads, "all");
        return { items ? items->size() : 0, drain(m_select_all.get()).value_or(0) };
    }

    Rows rows_of_search(std::string_view word)
    {
        auto items = quorvel::db::search_items(m_reads, std::string(word));
        std::string const match = std::string(word) + "*";
        bind_text(m_search.get(), 1, std::string_view(match));
        auto const sql = drain(m_search.get()).value_or(0);
        // The bound pointer leads into match, which ends with this function; clearing it keeps the
        // statement from holding a dangling address.
        sqlite3_clear_bindings(m_search.get());
        return { items ? items->size() : 0, sql };
    }

    Rows rows_of_due()
    {
        auto items = quorvel::db::list_due_items(m_reads);
        std::string const now = now_key();
        bind_text(m_due.get(), 1, std::string_view(now));
        auto const sql = drain(m_due.get()).value_or(0);
        sqlite3_clear_bindings(m_due.get());
        return { items ? items->size() : 0, sql };
    }

    quorvel::db::ViewCounts counts() { return quorvel::db::count_views(m_reads); }

private:
    StoreBench(StoreFiles files, Connection reads, Connection store_inserts, Connection sql_inserts, Connection rebuilds)
        : m_files(std::move(files))
        , m_reads(std::move(reads))
        , m_store_inserts(std::move(store_inserts))
        , m_sql_inserts(std::move(sql_inserts))
        , m_rebuilds(std::move(rebuilds))
    {
        // Store size 0: nothing rare in what the insert benchmarks add.
        ItemMaker maker(0xadd17e + m_files.size, 0, quorvel::db::current_time());
        // The samples are made before timing starts, so that generating them is not charged to the
        // inserts. They come from a seed of their own, one that both insert benchmarks share.
        for (std::size_t i = 0; i < 256; ++i)
            m_samples.push_back(new_item_from(maker.make(i)));
    }

    // A statement belongs to the connection it was prepared on: the reads go to m_reads and the
    // insert to the file kept for bare inserts. The first failure is returned, and statements
    // already prepared are released with the object.
    Result<void> prepare_all()
    {
        auto statement = [](Connection& db, std::string_view sql, StmtHandle& into) -> Result<void> {
            auto prepared = prepare(db.handle(), sql);
            if (!prepared)
                return failure(prepared.error());
            into = std::move(*prepared);
            return {};
        };
        // The explicit string_view gives the three pairs one type, which the braced list needs.
        for (auto const& [sql, into] : { std::pair { std::string_view(ALL_QUERY), &m_select_all },
                 std::pair { std::string_view(SEARCH_QUERY), &m_search },
                 std::pair { std::string_view(DUE_QUERY), &m_due } }) {
            if (auto ok = statement(m_reads, sql, *into); !ok)
                return ok;
        }
        for (std::size_t i = 0; i < COUNT_QUERIES.size(); ++i) {
            if (auto ok = statement(m_reads, COUNT_QUERIES[i], m_counts[i]); !ok)
                return ok;
        }
        return statement(m_sql_inserts, INSERT_NEW_QUERY, m_insert);
    }

    // Walks through the 256 samples and starts over: call 257 gives the first one again. The list
    // does not change after construction, so the reference stays good.
    NewItem const& next_sample() { return m_samples[m_inserted++ % m_samples.size()]; }

    static std::string today_end_key()
    {
        auto end = quorvel::db::end_of_today(quorvel::db::current_time());
        // Stretches the bound to the last nanosecond of its second, so a time in that second with
        // a finer fraction than end_of_today gives still counts as today.
        end.nanos = 999'999'999;
        return quorvel::db::instant_key(end);
    }

    static std::string now_key()
    {
        return quorvel::db::instant_key(quorvel::db::to_instant(quorvel::db::current_time()));
    }

    // Runs the statement to its end once per pass. Parameters must be bound beforehand, and the
    // statement must belong to m_reads, because the error text is taken from that connection.
    void drain_each(benchmark::State& state, sqlite3_stmt* statement)
    {
        for (auto _ : state) {
            auto rows = drain(statement);
            if (!rows) {
                state.SkipWithError(sqlite3_errmsg(m_reads.handle()));
                break;
            }
            benchmark::DoNotOptimize(*rows);
        }
    }

    StoreFiles m_files;
    std::vector<NewItem> m_samples;
    // Shared by both insert benchmarks and never set back: it picks the next sample and seeds the
    // ids in insert_sql.
    std::size_t m_inserted = 0;
    // Connections before statements: statements must be finalized first.
    Connection m_reads;
    Connection m_store_inserts;
    Connection m_sql_inserts;
    Connection m_rebuilds;
    StmtHandle m_select_all;
    StmtHandle m_search;
    StmtHandle m_due;
    // Same order as COUNT_QUERIES; count_sql relies on the grouped query being first.
    std::array<StmtHandle, COUNT_QUERIES.size()> m_counts;
    StmtHandle m_insert;
};

// ---------------------------------------------------------------------------
// Registration and the summary

struct Operation {
    std::string_view key;
    std::string_view label;
    double target; // ratio to read the figure against; 0 for none
    std::size_t target_size; // the store size the target is for; 0 for every size
    std::string_view bare_key; // another operation whose bare figure this one is read against
};

// The order here is the order of the runs and of the table. A key must also have its entry in
// register_store, and note_rows supplies its row count, except where bare_key points to another
// operation.
constexpr std::array<Operation, 8> OPERATIONS { {
    { "insert", "add_item: insert_item + JSON text", 1.5, 0, {} },
    { "list_all", "get_items(\"all\"): list + JSON text", 2.5, 0, {} },
    // The same rows read into items (as the backup reads them), no JSON.
    { "list_all_items", "  list_view(\"all\"), items only", 0, 0, "list_all" },
    { "count", "count_views", 1.5, 0, {} },
    { "search_common", "search_items, common word", 1.5, 0, {} },
    { "search_rare", "search_items, rare word", 1.5, 0, {} },
    { "due", "list_due_items", 0, 0, {} },
    { "rebuild", "init_database (full-text rebuild)", 0, 0, {} },
} };

// Defaults that keep the whole run near a minute on two cores; flags given on
// the command line come after them and win. The best of several short
// repetitions shrugs off what other processes on the machine do meanwhile.
constexpr std::array<std::string_view, 2> DEFAULT_FLAGS { "--benchmark_repetitions=3", "--benchmark_min_time=0.2" };

// For example "list_all/10000/store" or "list_all/10000/sqlite". An empty side leaves
// "list_all/10000/", the key under which the row notes are kept.
std::string bench_name(std::string_view key, std::size_t size, std::string_view side)
{
    return std::string(key) + "/" + std::to_string(size) + "/" + std::string(side);
}

// Registered as the statistic "min", a name that BestOfReporter looks for, so the two must match.
// An empty list gives 0, as min_element would have nothing to point to.
double min_of(std::vector<double> const& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Registers both sides of each operation for one store. The functions keep a reference to bench,
// which must stay alive at the same address until the benchmarks have run.
void register_store(StoreBench& bench)
{
    using Fn = void (StoreBench::*)(benchmark::State&);
    struct Pair {
        std::string_view key;
        std::function<void(benchmark::State&)> store;
        std::function<void(benchmark::State&)> sql;
    };
    auto member = [&bench](Fn fn) { return [&bench, fn](benchmark::State& state) { (bench.*fn)(state); }; };
    std::vector<Pair> const pairs {
        { "insert", member(&StoreBench::insert_store), member(&StoreBench::insert_sql) },
        { "list_all", member(&StoreBench::list_all_store), member(&StoreBench::list_all_sql) },
        { "list_all_items", member(&StoreBench::list_items_store), {} },
        { "count", member(&StoreBench::count_store), member(&StoreBench::count_sql) },
        { "search_common", [&bench](benchmark::State& s) { bench.search_store(s, COMMON_WORD); },
            [&bench](benchmark::State& s) { bench.search_sql(s, COMMON_WORD); } },
        { "search_rare", [&bench](benchmark::State& s) { bench.search_store(s, RARE_WORD); },
            [&bench](benchmark::State& s) { bench.search_sql(s, RARE_WORD); } },
        { "due", member(&StoreBench::due_store), member(&StoreBench::due_sql) },
        { "rebuild", member(&StoreBench::rebuild_store), member(&StoreBench::rebuild_sql) },
    };
    for (auto const& op : OPERATIONS) {
        // Each key in OPERATIONS has an entry in pairs, and found is used on that ground; a new
        // operation must be added in both places.
        auto const found = std::find_if(pairs.begin(), pairs.end(), [&op](Pair const& p) { return p.key == op.key; });
        for (auto const& [side, fn] : { std::pair { "store", found->store }, std::pair { "sqlite", found->sql } }) {
            // An empty function means this side does not exist: list_all_items has no bare
            // statement of its own.
            if (!fn)
                continue;
            benchmark::RegisterBenchmark(bench_name(op.key, bench.size(), side).c_str(), fn)
                ->UseRealTime()
                ->ComputeStatistics("min", min_of)
                ->Unit(bench.size() >= 100'000 ? benchmark::kMillisecond : benchmark::kMicrosecond);
        }
    }
}

// Google Benchmark's console output, cut to the best repetition of each
// benchmark, and a record of the best times for the summary.
class BestOfReporter : public benchmark::ConsoleReporter {
public:
    // The two minima are taken separately, so they may come from different repetitions.
    struct Best {
        double wall = 0; // seconds per call
        double cpu = 0;
    };

    using benchmark::ConsoleReporter::ConsoleReporter;

    // Gets the single repetitions and their aggregates, and passes on only what should be printed.
    // Errors are shown, repetitions are recorded but hidden, and of the aggregates only "min"
    // appears. With a single repetition the run itself is shown, or nothing would be.
    void ReportRuns(std::vector<Run> const& runs) override
    {
        std::vector<Run> shown;
        for (auto const& run : runs) {
            if (run.error_occurred) {
                shown.push_back(run);
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                record(run);
                if (run.repetitions <= 1)
                    shown.push_back(run);
            } else if (run.aggregate_name == "min") {
                shown.push_back(run);
            }
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    // Answers nothing for a benchmark that did not run, because a filter on the command line left
    // it out, or that ended in an error; the summary prints "-" for it.
    std::optional<Best> best(std::string const& name) const
    {
        auto const found = m_best.find(name);
        if (found == m_best.end())
            return std::nullopt;
        return found->second;
    }

    std::int64_t repetitions() const { return m_repetitions; }

private:
    void record(Run const& run)
    {
        // The adjusted times are per call in the benchmark's own unit, and the multiplier is that
        // unit's count per second: 250 us divided by 1e6 gives 0.00025 s. This makes figures in us
        // and ms comparable.
        double const unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        Best const now { run.GetAdjustedRealTime() / unit, run.GetAdjustedCPUTime() / unit };
        // Uses the name as registered, without the suffixes the library adds for settings such as
        // real time, so that it equals what bench_name builds in print_summary.
        auto [at, fresh] = m_best.try_emplace(run.run_name.function_name, now);
        if (!fresh) {
            at->second.wall = std::min(at->second.wall, now.wall);
            at->second.cpu = std::min(at->second.cpu, now.cpu);
        }
        m_repetitions = std::max(m_repetitions, run.repetitions);
    }

    std::map<std::string, Best> m_best;
    std::int64_t m_repetitions = 1;
};

std::string grouped(std::size_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right, so an insertion does not move the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
    for (auto at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string duration(double seconds)
{
    char buffer[32];
    if (seconds < 1e-3)
        std::snprintf(buffer, sizeof buffer, "%.1f us", seconds * 1e6);
    else if (seconds < 1)
        std::snprintf(buffer, sizeof buffer, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(buffer, sizeof buffer, "%.3f s", seconds);
    return buffer;
}

std::string ratio_text(double ratio)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2fx", ratio);
    return buffer;
}

// The row count as shown in the table, and whether the store and the bare statement answered
// different numbers of rows.
struct RowNote {
    std::string text;
    bool differs = false;
};

void print_summary(BestOfReporter const& reporter, std::map<std::string, RowNote> const& rows)
{
    std::printf("\nStore against bare SQLite: best of %lld repetition(s) per figure, time per call\n",
        static_cast<long long>(reporter.repetitions()));
    // getloadavg answers how many values it filled in, so the line is left out when the system
    // gives none.
    if (double load[1]; getloadavg(load, 1) == 1)
        std::printf(
            "(load average %.2f at the end of the run; under load the cpu ratio is the steadier figure)\n", load[0]);
    std::printf("\n%-34s %8s %7s %11s %11s %7s %7s  %s\n", "operation", "items", "rows", "store", "bare SQL", "ratio",
        "cpu", "target (wall ratio)");
    std::printf("%s\n", std::string(110, '-').c_str());
    bool any_differs = false;
    for (auto const& op : OPERATIONS) {
        for (std::size_t const size : STORE_SIZES) {
            auto const store = reporter.best(bench_name(op.key, size, "store"));
            // An operation without a bare side of its own borrows another's: list_all_items is
            // read against the bare list_all of the same size.
            auto const sql = reporter.best(bench_name(op.bare_key.empty() ? op.key : op.bare_key, size, "sqlite"));
            // Neither side has a figure, as when a filter left both out; the row is skipped. With
            // one side only, the row is printed without a ratio.
            if (!store && !sql)
                continue;
            std::string ratio = "-";
            std::string cpu_ratio = "-";
            std::string target;
            // Both divisors must be above zero, since a very short run can report a cpu time of 0.
            if (store && sql && sql->wall > 0 && sql->cpu > 0) {
                double const r = store->wall / sql->wall;
                ratio = ratio_text(r);
                cpu_ratio = ratio_text(store->cpu / sql->cpu);
                // The verdict uses the wall ratio before it is rounded for display. An insert of
                // 30 us against 15 us shows 2.00x and, with a target of 1.5, "<= 1.5x MISSED"; a
                // ratio equal to the target is met.
                if (op.target > 0 && (op.target_size == 0 || op.target_size == size)) {
                    char buffer[32];
                    std::snprintf(buffer, sizeof buffer, "<= %.1fx ", op.target);
                    target = buffer + std::string(r <= op.target ? "met" : "MISSED");
                }
            }
            auto const note = rows.find(bench_name(op.bare_key.empty() ? op.key : op.bare_key, size, ""));
            std::string row_text = note != rows.end() ? note->second.text : "";
            if (note != rows.end() && note->second.differs) {
                row_text += "!";
                any_differs = true;
            }
            // The views are copied into strings because %s needs terminated text. The temporaries
            // last until the call ends, so their pointers are good while it prints.
            std::printf("%-34s %8s %7s %11s %11s %7s %7s  %s\n", std::string(op.label).c_str(), grouped(size).c_str(),
                row_text.c_str(), store ? duration(store->wall).c_str() : "-", sql ? duration(sql->wall).c_str() : "-",
                ratio.c_str(), cpu_ratio.c_str(), target.c_str());
        }
    }
    std::printf(
        "\nstore, bare SQL: wall time; ratio: store / bare SQL in wall time; cpu: the same in process cpu time.\n"
        "rows: items answered (count_views: the sum of the five counts; rebuild: rows indexed).\n"
        "Common word \"%s\", rare word \"%s\"; the bare query gets the same prefix form (word*) as the store "
        "builds.\n"
        "add_item inserts, reads back and writes the answer on a connection kept open, as the command worker "
        "does; so does the bare INSERT.\n",
        std::string(COMMON_WORD).c_str(), std::string(RARE_WORD).c_str());
    if (any_differs)
        std::printf("! the bare statement answered a different number of rows than the store\n");
}

// Runs each read once on both sides, outside any timing. The insert and rebuild benchmarks work on
// other files, so these counts also hold for the reads timed later.
void note_rows(std::map<std::string, RowNote>& rows, StoreBench& bench)
{
    auto put = [&](std::string_view key, StoreBench::Rows counted) {
        rows[bench_name(key, bench.size(), "")] = RowNote { grouped(counted.store), counted.store != counted.sql };
    };
    // An insert handles one row on either side by its nature, so the figure is given and not
    // measured; the rebuild below likewise stands for all rows of the store.
    put("insert", { 1, 1 });
    put("list_all", bench.rows_of_all());
    put("search_common", bench.rows_of_search(COMMON_WORD));
    put("search_rare", bench.rows_of_search(RARE_WORD));
    put("due", bench.rows_of_due());
    put("rebuild", { bench.size(), bench.size() });
    // The views are added up for the rows column: inbox, today, upcoming, someday and done. The
    // bare side is not compared here, so differs stays false.
    auto const c = bench.counts();
    rows[bench_name("count", bench.size(), "")]
        = RowNote { grouped(static_cast<std::size_t>(c.inbox + c.today + c.upcoming + c.someday + c.done)), false };
}

int run(int argc, char** argv)
{
    // Owns the text of the default flags. args keeps raw pointers into these strings, so the list
    // must not change once they have been taken.
    std::vector<std::string> flags(DEFAULT_FLAGS.begin(), DEFAULT_FLAGS.end());
    std::vector<char*> args { argv[0] };
    for (auto& flag : flags)
        args.push_back(flag.data());
    args.insert(args.end(), argv + 1, argv + argc);
    // Ends the list with a null pointer, as argv does; count leaves it out.
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    // Takes out the flags it knows and lowers count to match, so what remains after the program
    // name is unknown and ends the run before any store is built.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    // Declared before benches, so it is destroyed after them: the connections are closed by the
    // time the folder is removed. The early returns below clean up the same way.
    auto folder = TempFolder::make();
    if (!folder) {
        std::fprintf(stderr, "quorvel_bench: %s\n", folder.error().c_str());
        return 1;
    }

    // One moment for both stores, so their items are spread around the same time. The queries take
    // the current time when they run, which is slightly later.
    TimePoint const now = quorvel::db::current_time();
    std::vector<std::unique_ptr<StoreBench>> benches;
    std::map<std::string, RowNote> rows;
    for (std::size_t const size : STORE_SIZES) {
        auto const started = std::chrono::steady_clock::now();
        auto files = build_store(folder->path(), size, now);
        if (!files) {
            std::fprintf(stderr, "quorvel_bench: building the %s-item store failed: %s\n", grouped(size).c_str(),
                files.error().c_str());
            return 1;
        }
        auto bench = StoreBench::open(*files);
        if (!bench) {
            std::fprintf(stderr, "quorvel_bench: %s\n", bench.error().c_str());
            return 1;
        }
        std::chrono::duration<double> const took = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "quorvel_bench: built the %s-item store in %.2f s (%s MB)\n", grouped(size).c_str(),
            took.count(), grouped(static_cast<std::size_t>(fs::file_size(files->reads) / 1'000'000)).c_str());
        // Comes before the benchmarks run, so the rows are counted on the store as it was built.
        note_rows(rows, **bench);
        // The benchmark keeps a reference to the object, not to the pointer, so moving the pointer
        // into the list on the next line does not disturb it.
        register_store(**bench);
        benches.push_back(std::move(*bench));
    }

    // Colour codes are used only when the output goes to a terminal, so a redirected run stays
    // plain text.
    bool const colour = isatty(STDOUT_FILENO) != 0;
    BestOfReporter reporter(
        colour ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular);
    // Runs after both stores are registered, so building a store does not overlap with a timed
    // loop. The reporter fills up here, and the summary has to wait for it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter, rows);
    benchmark::Shutdown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv);
}
