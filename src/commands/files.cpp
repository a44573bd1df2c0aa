#include "commands/files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "db/connection.h"
#include "db/store.h"

namespace quorvel::commands {

namespace {

namespace fs = std::filesystem;

// Enough lower-casing for matching against the ASCII names below: ASCII
// letters, plus the Kelvin sign, the one other character whose lower case is
// an ASCII letter.
std::string lower_case(std::string_view text)
{
    constexpr std::string_view KELVIN_SIGN = "\xE2\x84\xAA";
    std::string lower;
    lower.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i).starts_with(KELVIN_SIGN)) {
            lower += 'k';
            i += KELVIN_SIGN.size() - 1;
            continue;
        }
        char const c = text[i];
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return lower;
}

bool is_web_address(std::string_view source)
{
    return source.starts_with("http://") || source.starts_with("https://");
}

// The file system's metadata, following links; a text holding a NUL byte
// names nothing.
std::optional<FileStatus> metadata(std::string const& path)
{
    return file_status(path);
}

bool names_directory(std::string const& path)
{
    auto const info = metadata(path);
    return info && info->directory;
}

// "/home/ana/Designs/" and "/home/ana/Designs/." name the folder Designs, so
// trailing separators and "." are passed over (std::filesystem alone would
// answer an empty name or "."). A root, and a path ending in "..", has none.
std::optional<fs::path> last_component(std::string const& text)
{
    fs::path path = path_from_utf8(text);
    while ((!path.has_filename() || path.filename() == ".") && path.has_relative_path())
        path = path.parent_path();
    fs::path name = path.filename();
    if (name.empty() || name == "..")
        return std::nullopt;
    return name;
}

// The bytes after the last dot of the last component, without the dot; a
// leading dot alone (".bashrc") makes no extension, a final one ("a.") an
// empty one.
std::optional<std::string> extension_of(std::string const& path)
{
    auto const name = last_component(path);
    if (!name)
        return std::nullopt;
    auto const extension = path_to_utf8(name->extension());
    if (extension.empty())
        return std::nullopt;
    return extension.substr(1);
}

// The extension, lower-cased for the tables; nothing when there is none or it
// is not valid text.
std::optional<std::string> matchable_extension(std::string const& path)
{
    auto const extension = extension_of(path);
    if (!extension || !is_valid_utf8(*extension))
        return std::nullopt;
    return lower_case(*extension);
}

template <std::size_t N> bool listed(std::array<std::string_view, N> const& names, std::string_view name)
{
    return std::ranges::find(names, name) != names.end();
}

constexpr std::array<std::string_view, 9> IMAGE_EXTENSIONS
    = { "png", "jpg", "jpeg", "gif", "bmp", "svg", "ico", "webp", "tiff" };
constexpr std::array<std::string_view, 8> VIDEO_EXTENSIONS
    = { "mp4", "mkv", "avi", "mov", "wmv", "flv", "m4v", "webm" };
constexpr std::array<std::string_view, 13> DOCUMENT_EXTENSIONS
    = { "pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "txt", "rtf", "csv" };

// Deliberately not the document list: the two answer different questions.
constexpr std::array<std::string_view, 8> READ_EXTENSIONS = { "md", "pdf", "doc", "docx", "txt", "rtf", "odt", "epub" };
constexpr std::array<std::string_view, 13> CONTINUE_EXTENSIONS = { "ai", "xd", "psd", "fig", "aep", "drp", "sln",
    "fcpx", "blend", "sketch", "prproj", "xcodeproj", "unitypackage" };

constexpr std::array<std::string_view, 5> VIDEO_SERVICE_DOMAINS
    = { "youtube.com", "youtu.be", "vimeo.com", "netflix.com", "twitch.tv" };

// What both guesses ask of a path, found once.
struct PathFacts {
    bool directory;
    std::optional<std::string> extension;
};

std::string guess_item_type(std::string const& source, PathFacts const& facts)
{
    if (is_web_address(source))
        return "url";
    if (facts.directory)
        return "folder";
    auto const& extension = facts.extension;
    if (!extension)
        return "file";
    if (listed(IMAGE_EXTENSIONS, *extension))
        return "image";
    if (listed(VIDEO_EXTENSIONS, *extension))
        return "video";
    if (listed(DOCUMENT_EXTENSIONS, *extension))
        return "document";
    return "file";
}

std::string guess_category(std::string const& source, PathFacts const& facts)
{
    std::string const lower = lower_case(source);
    auto const mentions = [&](std::string_view domain) { return lower.find(domain) != std::string::npos; };
    if (std::ranges::any_of(VIDEO_SERVICE_DOMAINS, mentions))
        return "watch";
    if (is_web_address(lower))
        return "visit";
    if (facts.directory)
        return "continue";
    auto const& extension = facts.extension;
    if (!extension)
        return "do";
    if (listed(READ_EXTENSIONS, *extension))
        return "read";
    if (listed(VIDEO_EXTENSIONS, *extension))
        return "watch";
    if (listed(CONTINUE_EXTENSIONS, *extension))
        return "continue";
    return "do";
}

struct NameAndExtension {
    std::optional<std::string> name;
    std::optional<std::string> extension;
};

NameAndExtension name_and_extension(std::string const& path)
{
    NameAndExtension result;
    if (auto const name = last_component(path))
        result.name = lossy_utf8(path_to_utf8(*name));
    if (auto const extension = extension_of(path))
        result.extension = "." + lossy_utf8(*extension);
    return result;
}

} // namespace

TypeGuess detect_item_type(std::string const& source)
{
    // Both guesses judge a web address by its text alone: the disk is asked
    // only about anything else.
    bool const web = is_web_address(source) && is_web_address(lower_case(source));
    PathFacts const facts
        = web ? PathFacts { false, std::nullopt } : PathFacts { names_directory(source), matchable_extension(source) };
    return { guess_item_type(source, facts), guess_category(source, facts) };
}

FileFacts file_metadata(std::string const& path)
{
    auto [name, extension] = name_and_extension(path);
    FileFacts facts { std::move(name), std::move(extension), std::nullopt };
    if (auto const info = metadata(path))
        facts.file_size = info->size;
    return facts;
}

bool source_exists(std::string const& source)
{
    return is_web_address(source) || metadata(source).has_value();
}

Result<db::Item> relocate_file(db::KeptConnection& database, std::string const& id, std::string const& new_path)
{
    // Checked before the database is touched, so a bad choice changes nothing.
    if (!metadata(new_path))
        return failure("Selected path does not exist.");
    auto const [name, extension] = name_and_extension(new_path);
    auto db = database.get();
    if (!db)
        return failure(db.error());
    // Type, category and size stay as captured: the user moved the thing, not
    // changed what it is.
    return db::relocate_item(**db, id, new_path, name, extension);
}

Result<void> open_item(shell::Opener& opener, std::string const& source)
{
    if (is_web_address(source)) {
        if (auto ok = opener.open_url(source); !ok)
            return failure("Failed to open URL: " + ok.error());
        return {};
    }
    // A missing file gets one plain sentence, whatever the system would say.
    if (!metadata(source))
        return failure("File not found. It may have been moved, renamed, or deleted.");
    if (auto ok = opener.open_path(source); !ok)
        return failure("Failed to open: " + ok.error());
    return {};
}

Result<void> open_data_location(AppState const& state, shell::Opener& opener)
{
    fs::path const db_path = path_from_utf8(state.db_path);
    // std::filesystem answers a root as its own parent; it has none.
    fs::path const folder = db_path.has_relative_path() ? db_path.parent_path() : fs::path();
    if (folder.empty())
        return failure("Invalid data path");
    if (auto ok = opener.open_path(path_to_utf8(folder)); !ok)
        return failure("Failed to open folder: " + ok.error());
    return {};
}

std::optional<std::string> pick_file(shell::Dialogs& dialogs)
{
    auto const chosen = dialogs.open_file("Select a file", std::nullopt);
    if (!chosen)
        return std::nullopt;
    return lossy_utf8(*chosen);
}

std::optional<std::string> pick_folder(shell::Dialogs& dialogs)
{
    auto const chosen = dialogs.choose_folder("Select a folder");
    if (!chosen)
        return std::nullopt;
    return lossy_utf8(*chosen);
}

Json type_guess_to_json(TypeGuess const& guess)
{
    Json json = Json::object();
    json["item_type"] = guess.item_type;
    json["category"] = guess.category;
    return json;
}

Json file_facts_to_json(FileFacts const& facts)
{
    Json json = Json::object();
    json["file_name"] = value_or_null(facts.file_name);
    json["file_extension"] = value_or_null(facts.file_extension);
    json["file_size"] = value_or_null(facts.file_size);
    return json;
}

} // namespace quorvel::commands
