/*
 * Asks GLib for the user's folders and the kernel for the running program's file, and returns
 * copies, so callers have no GLib memory to free.
 */
#include "shell/xdg/folders.h"

#include <glib.h>

namespace quorvel::shell::xdg {

std::optional<std::string> user_data_dir()
{
    char const* dir = g_get_user_data_dir();
    if (!dir || !*dir)
        return std::nullopt;
    return std::string(dir);
}

std::string autostart_dir()
{
    g_autofree char* dir = g_build_filename(g_get_user_config_dir(), "autostart", nullptr);
    return dir;
}

Result<std::string> executable_path()
{
    g_autoptr(GError) error = nullptr;
    g_autofree char* path = g_file_read_link("/proc/self/exe", &error);
    if (!path)
        return failure(error->message);
    return std::string(path);
}

} // namespace quorvel::shell::xdg
