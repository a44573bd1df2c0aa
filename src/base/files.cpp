#include "base/files.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/random.h"
#include "base/text.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> system_failure(int error)
{
    return failure(system_text(error));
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
    Result<void> close()
    {
        int const fd = std::exchange(m_fd, -1);
        if (fd >= 0 && ::close(fd) != 0)
            return system_failure(errno);
        return {};
    }

private:
    int m_fd;
};

Result<void> write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        ssize_t const written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return system_failure(errno);
        }
        if (written == 0)
            return system_failure(EIO); // would otherwise spin forever
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Replacing the file a link leads to, rather than the link, keeps the user's
// link in place.
Result<fs::path> follow_links(fs::path path)
{
    // The kernel's own limit for a chain of links.
    constexpr int MAX_HOPS = 40;
    for (int hop = 0; hop < MAX_HOPS; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)))
            return path; // not a link, or nothing there yet: the write itself will tell
        fs::path const target = fs::read_symlink(path, error);
        if (error)
            return system_failure(error.value());
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return system_failure(ELOOP);
}

// Eight hexadecimal digits for a temporary file's name.
std::string random_tag()
{
    constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::array<std::uint8_t, 4> bytes {};
    fill_random(bytes);
    std::string tag;
    for (auto const byte : bytes) {
        tag += HEX_DIGITS[byte >> 4];
        tag += HEX_DIGITS[byte & 0x0f];
    }
    return tag;
}

// A temporary file beside the target, removed again unless it was renamed
// into place.
class TemporaryFile {
public:
    static Result<TemporaryFile> create_beside(fs::path const& target)
    {
        // A clash with a leftover file of the same name is unlikely; a few
        // fresh names are enough.
        constexpr int ATTEMPTS = 8;
        int error = EEXIST;
        for (int attempt = 0; attempt < ATTEMPTS && error == EEXIST; ++attempt) {
            fs::path path = target.parent_path() / ("." + target.filename().string() + "." + random_tag() + ".tmp");
            // 0666 lets the umask decide, as it would for a file made in place.
            int const fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return TemporaryFile(std::move(path), fd);
            error = errno;
        }
        return system_failure(error);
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
    Result<void> replace(fs::path const& target, std::string_view text, std::optional<mode_t> mode)
    {
        if (mode && ::fchmod(m_file.get(), *mode) != 0)
            return system_failure(errno);
        if (auto written = write_all(m_file.get(), text); !written)
            return written;
        if (::fsync(m_file.get()) != 0)
            return system_failure(errno);
        if (auto closed = m_file.close(); !closed)
            return closed;
        if (::rename(m_path.c_str(), target.c_str()) != 0)
            return system_failure(errno);
        m_placed = true;
        return {};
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

Result<void> write_in_place(fs::path const& target, std::string_view text)
{
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0)
        return system_failure(errno);
    if (auto written = write_all(file.get(), text); !written)
        return written;
    // Devices and pipes cannot be flushed; only a file holds the text.
    struct stat info { };
    if (::fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) && ::fsync(file.get()) != 0)
        return system_failure(errno);
    return file.close();
}

} // namespace

std::optional<FileStatus> file_status(std::string const& path)
{
    // The system call would see only the part before a NUL byte.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStatus { S_ISDIR(info.st_mode), info.st_size >= 0 ? static_cast<std::uint64_t>(info.st_size) : 0 };
}

Result<std::string> read_file(std::string const& path)
{
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return system_failure(errno);
    std::string text;
    char buffer[64 * 1024];
    while (true) {
        ssize_t const got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return system_failure(errno);
        }
        if (got == 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

Result<void> replace_file(std::string const& path, std::string_view text)
{
    auto const target = follow_links(path);
    if (!target)
        return failure(target.error());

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
        return system_failure(errno);

    auto temporary = TemporaryFile::create_beside(*target);
    // A folder that takes no new files may still let the file itself be
    // rewritten.
    if (!temporary)
        return write_in_place(*target, text);
    return temporary->replace(*target, text, regular ? std::optional<mode_t>(info.st_mode & 07777) : std::nullopt);
}

} // namespace quorvel
