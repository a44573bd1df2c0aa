#include "base/files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <windows.h>

#include "base/random.h"
#include "base/win32_text.h"

namespace quorvel {

namespace {

std::unexpected<std::string> last_failure()
{
    return failure(win32::last_error_text());
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~FileHandle()
    {
        if (valid())
            CloseHandle(m_handle);
    }
    FileHandle(FileHandle&& other) noexcept
        : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE))
    {
    }
    FileHandle& operator=(FileHandle&&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_handle; }

    Result<void> close()
    {
        HANDLE const handle = std::exchange(m_handle, INVALID_HANDLE_VALUE);
        if (handle != INVALID_HANDLE_VALUE && !CloseHandle(handle))
            return last_failure();
        return {};
    }

private:
    HANDLE m_handle;
};

Result<void> write_all(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        // One call writes at most a DWORD's worth.
        DWORD const part = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data(), part, &written, nullptr))
            return last_failure();
        if (written == 0)
            return failure(win32::error_text(ERROR_WRITE_FAULT)); // would otherwise spin forever
        text.remove_prefix(written);
    }
    return {};
}

// Eight hexadecimal digits for a temporary file's name.
std::wstring random_tag()
{
    constexpr wchar_t HEX_DIGITS[] = L"0123456789abcdef";
    std::array<std::uint8_t, 4> bytes {};
    fill_random(bytes);
    std::wstring tag;
    for (auto const byte : bytes) {
        tag += HEX_DIGITS[byte >> 4];
        tag += HEX_DIGITS[byte & 0x0f];
    }
    return tag;
}

// The folder part of a path, with its separator; empty for a bare name.
std::wstring folder_of(std::wstring const& path)
{
    auto const last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

std::wstring name_of(std::wstring const& path)
{
    auto const last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

Result<void> write_in_place(std::wstring const& target, std::string_view text)
{
    FileHandle file(
        CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return last_failure();
    if (auto written = write_all(file.get(), text); !written)
        return written;
    // Devices cannot be flushed; only a file holds the text.
    if (GetFileType(file.get()) == FILE_TYPE_DISK && !FlushFileBuffers(file.get()))
        return last_failure();
    return file.close();
}

// A temporary file beside the target, removed again unless it was moved into
// place.
class TemporaryFile {
public:
    static Result<TemporaryFile> create_beside(std::wstring const& target)
    {
        // A clash with a leftover file of the same name is unlikely; a few
        // fresh names are enough.
        constexpr int ATTEMPTS = 8;
        DWORD error = ERROR_FILE_EXISTS;
        for (int attempt = 0; attempt < ATTEMPTS && error == ERROR_FILE_EXISTS; ++attempt) {
            std::wstring path = folder_of(target) + L"." + name_of(target) + L"." + random_tag() + L".tmp";
            HANDLE const handle
                = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE)
                return TemporaryFile(std::move(path), handle);
            error = GetLastError();
        }
        return failure(win32::error_text(error));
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
            DeleteFileW(m_path.c_str());
    }

    // Writes, flushes and moves over `target`, giving the new file the old
    // one's attributes (hidden, archive...), as a rename keeps the mode on
    // POSIX; on failure the target is as it was. The move, not ReplaceFileW:
    // a move that fails leaves both files as they were everywhere, where
    // ReplaceFileW may leave a file of its own behind (Wine's does).
    Result<void> replace(std::wstring const& target, std::string_view text, std::optional<DWORD> attributes)
    {
        if (auto written = write_all(m_file.get(), text); !written)
            return written;
        if (!FlushFileBuffers(m_file.get()))
            return last_failure();
        if (auto closed = m_file.close(); !closed)
            return closed;
        if (attributes && !SetFileAttributesW(m_path.c_str(), *attributes))
            return last_failure();
        // Write-through: the move is on disk when the call returns.
        if (!MoveFileExW(m_path.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return last_failure();
        m_placed = true;
        return {};
    }

private:
    TemporaryFile(std::wstring path, HANDLE handle)
        : m_path(std::move(path))
        , m_file(handle)
    {
    }

    std::wstring m_path;
    FileHandle m_file;
    bool m_placed = false;
};

} // namespace

std::optional<FileStatus> file_status(std::string const& path)
{
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    WIN32_FILE_ATTRIBUTE_DATA data {};
    if (!GetFileAttributesExW(win32::widen(path).c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    bool const directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    std::uint64_t const size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return FileStatus { directory, directory ? 0 : size };
}

Result<std::string> read_file(std::string const& path)
{
    FileHandle file(CreateFileW(win32::widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return last_failure();
    std::string text;
    char buffer[64 * 1024];
    while (true) {
        DWORD got = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
            // A pipe's writer that went away is its end.
            if (GetLastError() == ERROR_BROKEN_PIPE)
                return text;
            return last_failure();
        }
        if (got == 0)
            return text;
        text.append(buffer, got);
    }
}

Result<void> replace_file(std::string const& path, std::string_view text)
{
    std::wstring const target = win32::widen(path);
    DWORD const attributes = GetFileAttributesW(target.c_str());
    DWORD const lookup_error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    bool const exists = attributes != INVALID_FILE_ATTRIBUTES;
    bool const missing = lookup_error == ERROR_FILE_NOT_FOUND;
    // A folder is written to in place, so that the move never swaps it for a
    // file (and the system refuses it with its own text); so is a name the
    // system answers for but does not list (a device such as NUL).
    if ((exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) || (!exists && !missing))
        return write_in_place(target, text);
    // The move would replace a file the user marked read-only; writing in
    // place would have been refused.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return failure(win32::error_text(ERROR_ACCESS_DENIED));

    auto temporary = TemporaryFile::create_beside(target);
    // A folder that takes no new files may still let the file itself be
    // rewritten.
    if (!temporary)
        return write_in_place(target, text);
    constexpr DWORD KEPT
        = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return temporary->replace(target, text, exists ? std::optional<DWORD>(attributes & KEPT) : std::nullopt);
}

} // namespace quorvel
