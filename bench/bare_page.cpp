// The reference the program benchmark measures Quorvel against: one GTK
// window holding one WebKitGTK view, set up as the program sets up its main
// view (an ephemeral context, the web-process sandbox, the app scheme with
// the program's security policy), that shows documents from a folder
// (QUORVEL_BARE_PAGE_DIR) and does nothing else: no bridge, no database, no
// tray. WebDriver may drive it as it drives the program (browser name
// "Quorvel"), so that both are started and timed the same way. Not shipped.

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>

namespace {

// The program's own header (src/shell/web_rules.cpp), repeated so that the
// reference does the same work per document.
constexpr char const* CONTENT_SECURITY_POLICY
    = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
      "connect-src 'self'; frame-src 'none'; object-src 'none'; base-uri 'none'";

std::string g_folder;
WebKitWebView* g_view = nullptr;

char const* media_type(std::string const& name)
{
    auto ends = [&](char const* tail) {
        std::string const t(tail);
        return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    if (ends(".html"))
        return "text/html";
    if (ends(".js") || ends(".mjs"))
        return "text/javascript";
    if (ends(".css"))
        return "text/css";
    if (ends(".svg"))
        return "image/svg+xml";
    if (ends(".png"))
        return "image/png";
    return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/")
        path = "/index.html";
    gchar* contents = nullptr;
    gsize size = 0;
    // Only names below the folder: the documents are the benchmark's own.
    if (path.find("..") != std::string::npos
        || !g_file_get_contents((g_folder + path).c_str(), &contents, &size, nullptr)) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not Found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GBytes* bytes = g_bytes_new_take(contents, size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, media_type(path));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy", CONTENT_SECURITY_POLICY);
    soup_message_headers_append(headers, "Content-Type", media_type(path));
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

WebKitWebView* hand_over_view(WebKitAutomationSession*, gpointer)
{
    return g_view;
}

void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quorvel");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(hand_over_view), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    char const* folder = std::getenv("QUORVEL_BARE_PAGE_DIR");
    if (!folder) {
        g_printerr("quorvel_bare_page: set QUORVEL_BARE_PAGE_DIR to the folder of the documents\n");
        return 2;
    }
    g_folder = folder;
    (void)argc;
    (void)argv;
    gtk_init(nullptr, nullptr);

    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    webkit_web_context_add_path_to_sandbox(context, folder, TRUE);
    // As the program does: data folders outside /usr are hidden from the
    // sandboxed web process otherwise, and it aborts without GSettings.
    if (char const* dirs = std::getenv("XDG_DATA_DIRS")) {
        gchar** entries = g_strsplit(dirs, ":", -1);
        for (gchar** entry = entries; *entry; ++entry) {
            if (**entry && !g_str_has_prefix(*entry, "/usr/") && g_file_test(*entry, G_FILE_TEST_IS_DIR))
                webkit_web_context_add_path_to_sandbox(context, *entry, TRUE);
        }
        g_strfreev(entries);
    }
    webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "app");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
    bool const automation = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(automation_started), nullptr);
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 960, 680);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
        "is-controlled-by-automation", automation, nullptr));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
    webkit_web_view_load_uri(g_view, "app://main/");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
