/*
 * Answers four kinds of question by comparing strings and numbers: which asset a path names, what
 * media type it gets, what becomes of a navigation, and which border of a window a point lies on.
 * The functions share no state and only give a verdict; acting on it is left to the caller. Input
 * that matches no rule falls through to the plainest or strictest answer: no name, a generic
 * binary type, Refuse or None.
 */
#include "shell/web_rules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quorvel::shell {

namespace {

// Folds only ASCII letters, so the result does not depend on the locale. The sizes must be
// compared first, because std::equal reads as many characters from b as a has.
bool ascii_iequals(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The result is a view into uri and must not outlive it. Without a colon it is empty, which equals
// none of the schemes judge_navigation accepts.
std::string_view scheme_of(std::string_view uri)
{
    auto const colon = uri.find(':');
    return colon == std::string_view::npos ? std::string_view {} : uri.substr(0, colon);
}

} // namespace

bool is_app_document(std::string_view uri)
{
    return uri.starts_with(APP_ROOT);
}

std::optional<std::string> asset_name_for_path(std::string_view path)
{
    if (!path.starts_with('/'))
        return std::nullopt;
    path.remove_prefix(1);
    if (path.empty())
        return "index.html";
    // Asset names are plain: anything that would need decoding or could step
    // outside the table is simply not one of them.
    if (path.find_first_of("%\\") != std::string_view::npos || path.ends_with('/'))
        return std::nullopt;
    std::string_view rest = path;
    // Checks one segment per turn. "a//b" fails on its empty second segment and "a/../b" on "..",
    // while "css/app.css" passes and is returned whole.
    while (!rest.empty()) {
        auto const slash = rest.find('/');
        auto const segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view {} : rest.substr(slash + 1);
    }
    return std::string(path);
}

std::string_view media_type_for(std::string_view asset_name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> MEDIA_TYPES { {
        { ".html", "text/html" },
        { ".js", "text/javascript" },
        { ".mjs", "text/javascript" },
        { ".css", "text/css" },
        { ".json", "application/json" },
        { ".svg", "image/svg+xml" },
        { ".png", "image/png" },
        { ".jpg", "image/jpeg" },
        { ".jpeg", "image/jpeg" },
        { ".gif", "image/gif" },
        { ".webp", "image/webp" },
        { ".ico", "image/vnd.microsoft.icon" },
        { ".woff2", "font/woff2" },
        { ".woff", "font/woff" },
        { ".ttf", "font/ttf" },
        { ".txt", "text/plain" },
    } };
    auto const dot = asset_name.rfind('.');
    // The last dot counts only when no slash follows it: in "v1.2/readme" it belongs to the
    // folder, so the name has no extension.
    if (dot != std::string_view::npos && asset_name.find('/', dot) == std::string_view::npos) {
        auto const extension = asset_name.substr(dot);
        for (auto const& [suffix, type] : MEDIA_TYPES) {
            if (ascii_iequals(extension, suffix))
                return type;
        }
    }
    return "application/octet-stream";
}

NavigationVerdict judge_navigation(NavigationRequest const& request)
{
    if (is_app_document(request.uri) || (request.automation && request.uri == "about:blank"))
        return NavigationVerdict::Allow;

    auto const scheme = scheme_of(request.uri);
    bool const external_scheme = ascii_iequals(scheme, "http") || ascii_iequals(scheme, "https")
        || ascii_iequals(scheme, "mailto") || ascii_iequals(scheme, "tel");
    bool const meant_outside = request.new_window || request.ctrl || request.shift;
    // A plain click on an https link is refused; the same click with Ctrl, or on a link to a new
    // window, opens outside. Ctrl with Alt is refused again.
    if (request.link_click && request.mouse_button == 1 && !request.alt && !request.meta && meant_outside
        && external_scheme)
        return NavigationVerdict::OpenWithDefaultHandler;
    return NavigationVerdict::Refuse;
}

WindowEdge edge_at(double x, double y, int width, int height, int border)
{
    bool const west = x < border;
    // With width 800 and border 6, x = 5.9 is west, 794 is east and 793.9 is neither. Points
    // beyond the window count too, so x = -1 is west.
    bool const east = x >= width - border;
    bool const north = y < border;
    bool const south = y >= height - border;
    if (north && west)
        return WindowEdge::NorthWest;
    if (north && east)
        return WindowEdge::NorthEast;
    if (south && west)
        return WindowEdge::SouthWest;
    if (south && east)
        return WindowEdge::SouthEast;
    if (north)
        return WindowEdge::North;
    if (south)
        return WindowEdge::South;
    if (west)
        return WindowEdge::West;
    if (east)
        return WindowEdge::East;
    return WindowEdge::None;
}

} // namespace quorvel::shell
