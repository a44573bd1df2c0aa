// The rules of the source layout, checked on the sources and the build's own
// compile commands: arrows only point down (app -> commands -> db -> base,
// app -> shell -> base), only the desktop backend sees a toolkit, and only the
// platform layer knows which system it is built for.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"

namespace fs = std::filesystem;

namespace {

fs::path const SOURCES = fs::path(QUORVEL_SOURCE_DIR) / "src";

// The folders of the desktop backends: the only ones that may use a toolkit
// or the system's desktop libraries.
bool in_backend(std::string const& relative)
{
    return relative.starts_with("shell/gtk/") || relative.starts_with("shell/xdg/")
        || relative.starts_with("shell/win32/");
}

// "shell/desktop.h", not "shell/gtk/app_shell.h": what every backend shares.
bool is_neutral_shell(std::string const& include)
{
    return include.starts_with("shell/") && include.find('/', 6) == std::string::npos;
}

// What the files of each folder may include of the project's own headers.
bool may_include(std::string const& file, std::string const& include)
{
    auto const any_of = [&](std::vector<std::string> const& prefixes) {
        for (auto const& prefix : prefixes) {
            if (include.starts_with(prefix))
                return true;
        }
        return false;
    };
    if (file.starts_with("base/"))
        return any_of({ "base/" });
    if (file.starts_with("db/"))
        return any_of({ "base/", "db/" });
    if (file.starts_with("commands/"))
        return any_of({ "base/", "db/", "commands/" }) || is_neutral_shell(include);
    if (file.starts_with("shell/gtk/"))
        return any_of({ "base/", "shell/gtk/", "shell/xdg/" }) || is_neutral_shell(include);
    if (file.starts_with("shell/xdg/"))
        return any_of({ "base/", "shell/xdg/" }) || is_neutral_shell(include);
    if (file.starts_with("shell/win32/"))
        return any_of({ "base/", "shell/win32/" }) || is_neutral_shell(include);
    if (file.starts_with("shell/"))
        return any_of({ "base/" }) || is_neutral_shell(include);
    // The program's own files at the top: everything but the backend.
    return !in_backend(include);
}

std::vector<std::string> quoted_includes(fs::path const& path)
{
    std::ifstream in(path);
    std::vector<std::string> includes;
    std::regex const pattern(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        if (std::regex_search(line, match, pattern))
            includes.push_back(match[1]);
    }
    return includes;
}

} // namespace

TEST(Layout, ArrowsOnlyPointDown)
{
    std::size_t files = 0;
    for (auto const& entry : fs::recursive_directory_iterator(SOURCES)) {
        auto const extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp" && extension != ".in"))
            continue;
        ++files;
        auto const relative = fs::relative(entry.path(), SOURCES).generic_string();
        for (auto const& include : quoted_includes(entry.path()))
            EXPECT_TRUE(may_include(relative, include)) << relative << " includes " << include;
    }
    EXPECT_GT(files, 0u) << "no sources under " << SOURCES;
}

TEST(Layout, OnlyTheBackendIsCompiledWithADesktopsHeaders)
{
    std::ifstream in(fs::path(QUORVEL_BINARY_DIR) / "compile_commands.json");
    ASSERT_TRUE(in) << "compile_commands.json in " << QUORVEL_BINARY_DIR;
    auto const commands = quorvel::Json::parse(in);
    std::regex const include_dir(R"((?:^|\s)(?:-I|-isystem\s*)(\S+))");
    std::regex const desktop_dir(R"(gtk|webkit|glib|gio|gdk|soup|dbusmenu|keybinder)");
    std::size_t checked = 0;
    for (auto const& entry : commands) {
        fs::path const file = entry.at("file").get<std::string>();
        auto const relative = fs::relative(file, SOURCES).generic_string();
        if (relative.starts_with("..") || in_backend(relative))
            continue;
        ++checked;
        auto const command = entry.at("command").get<std::string>();
        for (auto it = std::sregex_iterator(command.begin(), command.end(), include_dir); it != std::sregex_iterator();
             ++it) {
            std::string const dir = (*it)[1];
            // The project's own folders may be named anything.
            if (dir.starts_with(QUORVEL_SOURCE_DIR))
                continue;
            EXPECT_FALSE(std::regex_search(dir, desktop_dir)) << relative << " is compiled with " << dir;
        }
    }
    EXPECT_GT(checked, 0u) << "no compile command for a file under " << SOURCES;
}

TEST(Layout, OnlyThePlatformLayerKnowsWhichSystemItIsBuiltFor)
{
    // The system is chosen by which files the build compiles, never by the
    // preprocessor; only those files see a system's own headers.
    std::regex const system_test(R"(^\s*#\s*(if|ifdef|ifndef|elif)\b.*\b(_WIN32|_WIN64|WIN32|__MINGW\w*|_MSC_VER|__linux__|__unix__|__APPLE__|_POSIX\w*)\b)");
    std::regex const system_header(R"(^\s*#\s*include\s*<(windows|bcrypt|shlobj|knownfolders|unistd|fcntl|sys/\w+)\.h>)");
    auto const platform_file = [](std::string const& relative) {
        return relative.starts_with("src/shell/") || relative.ends_with("_windows.cpp")
            || relative == "src/base/win32_text.cpp" || relative == "src/base/files.cpp"
            || relative == "src/base/random.cpp" || relative == "src/base/local_time.cpp"
            || relative == "src/base/paths.cpp" || relative.starts_with("tests/native/support/system_")
            || (relative.starts_with("tests/native/windows_") && relative.ends_with("_test.cpp"));
    };
    fs::path const root(QUORVEL_SOURCE_DIR);
    std::size_t files = 0;
    // The benchmarks are built for Linux alone.
    for (auto const* folder : { "src", "tests/native", "tools" }) {
        if (!fs::exists(root / folder))
            continue;
        for (auto const& entry : fs::recursive_directory_iterator(root / folder)) {
            auto const extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            ++files;
            auto const relative = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                EXPECT_FALSE(std::regex_search(line, system_test)) << relative << ": " << line;
                if (!platform_file(relative)) {
                    EXPECT_FALSE(std::regex_search(line, system_header)) << relative << ": " << line;
                }
            }
        }
    }
    EXPECT_GT(files, 0u) << "no sources under " << root;
}
