/*
 * Keeps the sign-in entry as a desktop file, which is the only record of whether the launch is
 * enabled: the object holds just the folder and the executable, so edits by the user or the
 * desktop count at the next call. set_enabled writes the file whole or removes it, is_enabled
 * parses it, and follow_this_program uses both to renew an entry whose program has vanished.
 * exec_line and exec_program are inverses, so a change to the quoting in one needs its counterpart
 * in the other.
 */
#include "shell/xdg/autostart.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/product.h"
#include "base/text.h"

namespace quorvel::shell::xdg {

namespace {

// Quoting inside an Exec argument, then the escaping every desktop-entry
// string value gets; a literal percent sign must be doubled.
std::string quote_argument(std::string const& argument)
{
    // For the path /opt/a$b the file gets "/opt/a\\$b": the string rules turn the two backslashes
    // into one, and the argument's quoting then turns \$ into a plain dollar sign.
    std::string quoted = "\"";
    for (char const c : argument) {
        switch (c) {
        case '"':
        case '`':
        case '$':
            // The quoting backslash is itself escaped by the string rules.
            quoted += "\\\\";
            quoted += c;
            break;
        case '\\':
            // Four backslashes reach the file for one in the path: the argument's quoting doubles
            // it, and the string rules double each of those.
            quoted += "\\\\\\\\";
            break;
        case '%':
            // A single percent sign would start a field code such as %f.
            quoted += "%%";
            break;
        default:
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

// Strips the carriage return as well, because std::getline removes only the newline and a file
// with CRLF line ends would otherwise fail the comparisons.
std::string trim(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    auto const last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

XdgAutostart::XdgAutostart(std::string autostart_dir, std::string executable)
    : m_dir(std::move(autostart_dir))
    , m_executable(std::move(executable))
{
}

std::string XdgAutostart::entry_path() const
{
    return (std::filesystem::path(m_dir) / (std::string(product::NAME) + ".desktop")).string();
}

std::string XdgAutostart::exec_line(std::string const& executable)
{
    return quote_argument(executable) + " --minimized";
}

Result<void> XdgAutostart::set_enabled(bool enabled)
{
    std::string const path = entry_path();
    if (!enabled) {
        if (std::remove(path.c_str()) != 0)
            return failure("Failed to remove " + path + ": " + system_text(errno));
        return {};
    }

    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(m_dir, error);
    if (error)
        return failure("Failed to create " + m_dir + ": " + error.message());

    std::string const text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name="
        + std::string(product::NAME) + "\nComment=" + product::DESCRIPTION + "\nExec=" + exec_line(m_executable)
        + "\n"
          "Terminal=false\n"
          "X-GNOME-Autostart-enabled=true\n";
    // Written beside the entry and renamed over it, so that a failed write
    // never leaves half an entry behind.
    std::string const temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return failure("Failed to write " + path + ": " + system_text(errno));
        out << text;
        // Closing flushes what is still buffered, so a full disk shows in the check below; left to
        // the destructor, that failure would go unnoticed.
        out.close();
        if (!out) {
            // Saved first, because std::remove may overwrite errno before the message is built.
            int const cause = errno;
            std::remove(temporary.c_str());
            return failure("Failed to write " + path + ": " + system_text(cause));
        }
    }
    // The temporary file lies in the same folder, so the rename stays within one file system,
    // where POSIX replaces an existing entry in one step.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        int const cause = errno;
        std::remove(temporary.c_str());
        return failure("Failed to write " + path + ": " + system_text(cause));
    }
    return {};
}

std::optional<std::string> XdgAutostart::exec_program(std::string_view exec)
{
    // The string rules' escapes first, then the argument's own quoting.
    std::string value;
    // Undoes the string rules: \\$ becomes \$, and \s becomes a space. A backslash before a
    // character with no special meaning is dropped, and one at the very end is kept.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            char const next = exec[++i];
            value += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
        } else {
            value += exec[i];
        }
    }
    if (value.empty() || value.front() != '"')
        return std::nullopt;
    std::string program;
    // Starts after the opening quote and returns at the first quote that is not escaped, so what
    // follows, such as --minimized, is ignored. Here \$ becomes $ and %% becomes %. Without a
    // closing quote there is no result.
    for (std::size_t i = 1; i < value.size(); ++i) {
        char const c = value[i];
        if (c == '"')
            return program;
        if (c == '\\' && i + 1 < value.size())
            program += value[++i];
        else if (c == '%' && i + 1 < value.size() && value[i + 1] == '%')
            program += value[++i];
        else
            program += c;
    }
    return std::nullopt;
}

Result<void> XdgAutostart::follow_this_program()
{
    auto enabled = is_enabled();
    if (!enabled)
        return failure(enabled.error());
    // An entry that is missing or switched off ends the work here, so this method never turns the
    // launch back on against the user's choice.
    if (!*enabled)
        return {};
    std::ifstream in(entry_path(), std::ios::binary);
    std::string line;
    bool in_entry_group = false;
    while (std::getline(in, line)) {
        std::string const text = trim(line);
        if (!text.empty() && text.front() == '[') {
            in_entry_group = text == "[Desktop Entry]";
            continue;
        }
        if (!in_entry_group || !text.starts_with("Exec="))
            continue;
        auto const program = exec_program(trim(std::string_view(text).substr(5)));
        std::error_code error;
        // The order matters: exists() fills in error before it is read. A path that cannot be
        // checked, for example for lack of permission, counts as still there, and so does an Exec
        // value that cannot be parsed; both leave the entry alone.
        if (!program || *program == m_executable || std::filesystem::exists(*program, error) || error)
            return {};
        return set_enabled(true);
    }
    return {};
}

Result<bool> XdgAutostart::is_enabled()
{
    std::string const path = entry_path();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // No file, or a path that runs through something that is not a folder, simply means not
        // enabled; other causes are reported as failures.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        return failure("Failed to read " + path + ": " + system_text(errno));
    }
    bool in_entry_group = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string const text = trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            // Keys of other groups say nothing about the launch: Hidden=true under another heading
            // is skipped.
            in_entry_group = text == "[Desktop Entry]";
            continue;
        }
        if (!in_entry_group)
            continue;
        // Splits at the first equals sign, so a value may contain more of them.
        auto const equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        std::string const key = trim(std::string_view(text).substr(0, equals));
        std::string const value = trim(std::string_view(text).substr(equals + 1));
        if (key == "Hidden" && value == "true")
            return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return false;
    }
    // Reached when neither key switched the entry off, so a file with neither of them counts as
    // enabled.
    return true;
}

} // namespace quorvel::shell::xdg
