/*
 * Shows native GTK file choosers and hands paths or URIs to the desktop's default application.
 * Each dialog method builds a chooser, sets it up and passes it to one shared runner, which blocks
 * the caller until the user answers. Both openers end in one launch helper, which turns a GLib
 * error into a failed result. No state is kept between calls.
 */
#include "shell/gtk/dialogs.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>

namespace quorvel::shell::gtk {

namespace {

// Gives back the one reference a Chooser owns, so each return path releases the dialog.
struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Chooser = std::unique_ptr<GtkFileChooserNative, Unref>;

Chooser make_chooser(std::string const& title, GtkFileChooserAction action)
{
    // The null arguments leave the dialog without a parent window and with GTK's default button
    // labels.
    return Chooser(gtk_file_chooser_native_new(title.c_str(), nullptr, action, nullptr, nullptr));
}

// Extensions match whatever their case, as a name typed on any system
// might: "json" becomes "*.[jJ][sS][oO][nN]".
std::string any_case_pattern(std::string const& extension)
{
    std::string pattern = "*.";
    for (char c : extension) {
        char lower = g_ascii_tolower(c);
        char upper = g_ascii_toupper(c);
        // Digits, signs and the bytes of non-ASCII letters have no ASCII case and stay as they
        // are: "mp3" becomes "*.[mM][pP]3".
        if (lower == upper) {
            pattern += c;
        } else {
            pattern += '[';
            pattern += lower;
            pattern += upper;
            pattern += ']';
        }
    }
    return pattern;
}

void add_filter(GtkFileChooser* chooser, FileFilter const& filter)
{
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (auto const& extension : filter.extensions)
        gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter); // takes the floating reference
}

// Runs the dialog to its end and answers the chosen local path.
std::optional<std::string> run(Chooser const& chooser)
{
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser.get())) != GTK_RESPONSE_ACCEPT)
        return std::nullopt;
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser.get()));
    if (!file)
        return std::nullopt;
    char* path = g_file_get_path(file);
    g_object_unref(file);
    // A chosen file without a local path, such as one on a remote location, gives the same empty
    // answer as a cancelled dialog.
    if (!path)
        return std::nullopt;
    std::string result(path);
    g_free(path);
    return result;
}

Result<void> launch_default(char const* uri)
{
    GAppLaunchContext* context = nullptr;
    // Without a default display the context stays null, which GIO accepts.
    if (GdkDisplay* display = gdk_display_get_default())
        context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(uri, context, &error);
    if (context)
        g_object_unref(context);
    if (launched)
        return {};
    // The message is copied before the error that owns it is freed.
    std::string text = error ? error->message : "";
    if (error)
        g_error_free(error);
    return failure(std::move(text));
}

} // namespace

std::optional<std::string> GtkDialogs::open_file(std::string const& title, std::optional<FileFilter> const& filter)
{
    auto chooser = make_chooser(title, GTK_FILE_CHOOSER_ACTION_OPEN);
    if (filter)
        add_filter(GTK_FILE_CHOOSER(chooser.get()), *filter);
    return run(chooser);
}

std::optional<std::string> GtkDialogs::choose_folder(std::string const& title)
{
    auto chooser = make_chooser(title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    // GTK would open in "Recent", where no folder can be chosen.
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser.get()), g_get_home_dir());
    return run(chooser);
}

std::optional<std::string> GtkDialogs::save_file(
    std::string const& title, std::string const& proposed_name, FileFilter const& filter)
{
    auto chooser = make_chooser(title, GTK_FILE_CHOOSER_ACTION_SAVE);
    auto* file_chooser = GTK_FILE_CHOOSER(chooser.get());
    // GTK asks before accepting an existing name, so the caller gets its path only once the user
    // has agreed to replace it.
    gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
    add_filter(file_chooser, filter);
    gtk_file_chooser_set_current_name(file_chooser, proposed_name.c_str());
    return run(chooser);
}

Result<void> GioOpener::open_path(std::string const& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    auto result = launch_default(uri);
    g_free(uri);
    return result;
}

Result<void> GioOpener::open_url(std::string const& url)
{
    return launch_default(url.c_str());
}

} // namespace quorvel::shell::gtk
