#include "commands/backup.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"
#include "db/connection.h"
#include "db/ids.h"

namespace quorvel::commands {

namespace fs = std::filesystem;

namespace {

shell::FileFilter json_filter()
{
    return { "JSON Files", { "json" } };
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int get() const { return m_fd; }

    // Some file systems report a failed write only when the file is closed.
    int close()
    {
        int const fd = std::exchange(m_fd, -1);
        if (fd < 0)
            return 0;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Each returns 0 or the errno of the step that failed.

int write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t const written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO; // would otherwise spin forever
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Replacing the file a link leads to, rather than the link, keeps the user's
// link in place.
std::expected<fs::path, int> follow_links(fs::path path)
{
    // The kernel's own limit for a chain of links.
    constexpr int max_hops = 40;
    for (int hop = 0; hop < max_hops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path; // not a link, or nothing there yet: the write itself will tell
        fs::path const target = fs::read_symlink(path, error);
        if (error)
            return std::unexpected(error.value());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::unexpected(ELOOP);
}

// A temporary file beside the target, removed again unless it was renamed
// into place.
class TemporaryFile {
public:
    static std::optional<TemporaryFile> create_beside(fs::path const& target)
    {
        // A clash with a leftover file of the same name is unlikely; a few
        // fresh names are enough.
        constexpr int attempts = 8;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            fs::path path
                = target.parent_path() / ("." + target.filename().string() + "." + db::new_id().substr(0, 8) + ".tmp");
            // 0666 lets the umask decide, as it would for a file made in place.
            int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return TemporaryFile(std::move(path), fd);
            if (errno != EEXIST)
                return std::nullopt;
        }
        return std::nullopt;
    }

    TemporaryFile(TemporaryFile&& other) noexcept
        : m_path(std::move(other.m_path))
        , m_file(std::move(other.m_file))
        , m_placed(std::exchange(other.m_placed, true))
    {
    }
    TemporaryFile& operator=(TemporaryFile&&) = delete;

    ~TemporaryFile()
    {
        (void)m_file.close();
        if (!m_placed)
            ::unlink(m_path.c_str());
    }

    // Writes, flushes and renames over `target`; on failure the target is as
    // it was.
    int replace(fs::path const& target, std::string_view text, std::optional<mode_t> mode)
    {
        if (mode && ::fchmod(m_file.get(), *mode) != 0)
            return errno;
        if (int const error = write_all(m_file.get(), text))
            return error;
        if (::fsync(m_file.get()) != 0)
            return errno;
        if (int const error = m_file.close())
            return error;
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return errno;
        m_placed = true;
        return 0;
    }

private:
    TemporaryFile(fs::path path, int fd)
        : m_path(std::move(path))
        , m_file(fd)
    {
    }

    fs::path m_path;
    FileDescriptor m_file;
    bool m_placed = false;
};

int write_in_place(fs::path const& target, std::string_view text)
{
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return errno;
    if (int const error = write_all(file.get(), text))
        return error;
    // Devices and pipes cannot be flushed; only a file holds the text.
    struct stat info { };
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && ::fsync(file.get()) != 0)
        return errno;
    return file.close();
}

// A failed write must never cost the user the file already at that path, so
// the text goes to a temporary file that replaces the old one only when it is
// complete and on disk.
int write_backup_file(std::string const& chosen, std::string_view text)
{
    auto const target = follow_links(chosen);
    if (!target)
        return target.error();

    struct stat info { };
    bool const exists = ::stat(target->c_str(), &info) == 0;
    int const stat_error = exists ? 0 : errno;
    bool const regular = exists && S_ISREG(info.st_mode);
    // Anything but a plain file (a folder, a device, a pipe) is written to in
    // place, so that it is never swapped for a file by the rename.
    if (!regular && stat_error != ENOENT)
        return write_in_place(*target, text);
    // The rename would replace a file the user may not write to; writing in
    // place would have been refused.
    if (regular && ::access(target->c_str(), W_OK) != 0)
        return errno;

    auto temporary = TemporaryFile::create_beside(*target);
    // A folder that takes no new files may still let the file itself be
    // rewritten.
    if (!temporary)
        return write_in_place(*target, text);
    return temporary->replace(*target, text, regular ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt);
}

Result<std::string> read_text_file(std::string const& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return failure(system_text(errno));
    std::string text;
    char buffer[64 * 1024];
    while (true) {
        ssize_t const got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(system_text(errno));
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (!is_valid_utf8(text))
        return failure("stream did not contain valid UTF-8");
    return text;
}

} // namespace

namespace {

// The JSON reader's own message without its internal tag ("[json.exception.
// parse_error.101] "), which means nothing to the person reading the toast.
std::string reader_text(std::exception const& error)
{
    std::string_view text = error.what();
    if (text.starts_with("[json.exception.")) {
        auto const end = text.find("] ");
        if (end != std::string_view::npos)
            text.remove_prefix(end + 2);
    }
    return std::string(text);
}

} // namespace

Result<std::string> backup_text(db::Snapshot const& snapshot)
{
    try {
        Json document = Json::object();
        document["version"] = snapshot.version;
        document["exported_at"] = snapshot.exported_at;
        document["items"] = db::items_to_json(snapshot.items);
        document["settings"] = Json(snapshot.settings);
        // Strict: a stored text that is not UTF-8 (a file name taken from the
        // system as bytes) fails the export rather than being exported with
        // replacement characters that a restore could not undo.
        return document.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (std::exception const& error) {
        return failure("Failed to serialize backup: " + reader_text(error));
    }
}

Result<db::Snapshot> parse_backup(std::string_view text)
{
    Json document;
    try {
        document = Json::parse(text);
    } catch (std::exception const& error) {
        return failure(reader_text(error));
    }
    if (!document.is_object())
        return failure("invalid type: expected an object");

    auto const member = [&](std::string_view key) -> Json const* {
        auto const found = document.find(key);
        return found == document.end() ? nullptr : &*found;
    };
    struct Expected {
        std::string_view key;
        bool (Json::*has_type)() const noexcept;
        std::string_view type;
    };
    for (auto const& [key, has_type, type] : {
             Expected { "version", &Json::is_string, "a string" },
             Expected { "exported_at", &Json::is_string, "a string" },
             Expected { "items", &Json::is_array, "an array" },
             Expected { "settings", &Json::is_object, "an object" },
         }) {
        Json const* value = member(key);
        if (!value)
            return failure(missing_field(key));
        if (!(value->*has_type)())
            return failure(wrong_field_type(key, type));
    }

    db::Snapshot snapshot;
    snapshot.version = member("version")->get<std::string>();
    snapshot.exported_at = member("exported_at")->get<std::string>();
    std::size_t index = 0;
    for (auto const& element : *member("items")) {
        auto item = db::item_from_json(element);
        if (!item)
            return failure(item.error() + " in items[" + std::to_string(index) + "]");
        snapshot.items.push_back(std::move(*item));
        ++index;
    }
    for (auto const& [key, value] : member("settings")->items()) {
        if (!value.is_string())
            return failure("invalid type for setting `" + key + "`: expected a string");
        snapshot.settings[key] = value.get<std::string>();
    }
    return snapshot;
}

Result<std::string> export_backup(AppState const& state, shell::Dialogs& dialogs)
{
    std::string text;
    {
        // Closed before the dialog: nothing needs the database while the user
        // picks a place, however long that takes.
        auto connection = db::open_connection(state.db_path);
        if (!connection)
            return failure(connection.error());
        auto snapshot = db::export_snapshot(*connection);
        if (!snapshot)
            return failure(snapshot.error());
        auto built = backup_text(*snapshot);
        if (!built)
            return failure(built.error());
        text = std::move(*built);
    }

    auto const path = dialogs.save_file("Export Quorvel Backup", "quorvel-backup.json", json_filter());
    if (!path)
        return failure("Export cancelled.");
    if (int const error = write_backup_file(*path, text))
        return failure("Failed to write backup file: " + system_text(error));
    return "Backup exported successfully.";
}

Result<std::string> import_backup(AppState const& state, shell::Dialogs& dialogs)
{
    auto const path = dialogs.open_file("Import Quorvel Backup", json_filter());
    if (!path)
        return failure("Import cancelled.");
    auto const text = read_text_file(*path);
    if (!text)
        return failure("Failed to read backup file: " + text.error());
    auto const snapshot = parse_backup(*text);
    if (!snapshot)
        return failure("Invalid backup file: " + snapshot.error());

    auto connection = db::open_connection(state.db_path);
    if (!connection)
        return failure(connection.error());
    std::int64_t const written = db::import_snapshot(*connection, snapshot->items, snapshot->settings);
    return "Restored " + std::to_string(written) + " items.";
}

} // namespace quorvel::commands
