#pragma once

#include <optional>
#include <string>
#include <string_view>

// The rules that keep the pages our own: which documents the app scheme
// serves, which navigations a window may make, and where a frameless window
// can be resized from. Platform-neutral, so that every backend applies the
// same rules.
namespace quorvel::shell {

// Every page the bridge trusts lives below this address.
inline constexpr std::string_view APP_ROOT = "app://main/";

// Sent with every document of the app scheme.
inline constexpr std::string_view CONTENT_SECURITY_POLICY
    = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
      "connect-src 'self'; frame-src 'none'; object-src 'none'; base-uri 'none'";

bool is_app_document(std::string_view uri);

// The asset-table name for the path of an app-scheme address ("/" is
// "index.html"), or nothing for a path that can name no asset: empty, a
// folder, "." or ".." segments, escapes or backslashes.
std::optional<std::string> asset_name_for_path(std::string_view path);

// The media type an asset is served with, from its extension.
std::string_view media_type_for(std::string_view asset_name);

struct NavigationRequest {
    std::string uri;
    bool link_click = false; // the user clicked a link; scripts do not count
    unsigned mouse_button = 0; // 1 is the primary button
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
    bool new_window = false; // the link targets a new window ("_blank")
    bool automation = false; // a driver may start from the empty page
};

enum class NavigationVerdict {
    Allow, // our own documents, and, under automation, the empty page
    OpenWithDefaultHandler, // a link the user meant to open outside the program
    Refuse,
};

NavigationVerdict judge_navigation(NavigationRequest const&);

enum class WindowEdge { None, North, South, East, West, NorthWest, NorthEast, SouthWest, SouthEast };

// Which edge of a width × height window the point (x, y) is on, within
// `border` pixels of it; corners win over sides.
WindowEdge edge_at(double x, double y, int width, int height, int border);

} // namespace quorvel::shell
