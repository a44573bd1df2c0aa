/*
 * Checks the shell's decisions about asset paths, media types, navigation and window edges. They
 * are plain functions of their arguments, so no window or web view is needed: each test walks a
 * table of inputs and compares the answer. The tables pair accepted inputs with near misses, so
 * that loosening a rule makes a refused row fail. The failing input is added to each message
 * because all rows share one assertion.
 */
#include <gtest/gtest.h>

#include "shell/web_rules.h"

using namespace quorvel::shell;

// A path must start with a slash, which is dropped to form the name, and "/" alone stands for
// index.html. Empty, "." and ".." segments, a trailing slash, backslashes and percent escapes give
// no name. "/a/../index.html" is refused although it would resolve to a real page: paths are
// judged as written, never normalised.
TEST(AppScheme, OnlyPlainNamesInsideTheTableAreAssets)
{
    struct Case {
        char const* path;
        std::optional<std::string> name;
    };
    Case const cases[] = {
        { "/", "index.html" },
        { "/index.html", "index.html" },
        { "/components/item-card.js", "components/item-card.js" },
        { "", std::nullopt },
        { "index.html", std::nullopt },
        { "/components/", std::nullopt },
        { "/../etc/passwd", std::nullopt },
        { "/a/../index.html", std::nullopt },
        { "/./index.html", std::nullopt },
        { "/a//b.js", std::nullopt },
        { "/..%2Findex.html", std::nullopt },
        { "/%2e%2e/x", std::nullopt },
        { "/a\\..\\b", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(asset_name_for_path(c.path), c.name) << c.path;
}

// The extension is compared without regard to case, as logo.PNG shows, and is taken from the last
// path segment only, so the dot in "dir.js/file" does not count. Anything without a known
// extension falls back to application/octet-stream.
TEST(AppScheme, MediaTypesFollowTheExtension)
{
    struct Case {
        char const* name;
        char const* type;
    };
    Case const cases[] = {
        { "index.html", "text/html" },
        { "app.js", "text/javascript" },
        { "styles/main.css", "text/css" },
        { "assets/icon.svg", "image/svg+xml" },
        { "assets/logo.PNG", "image/png" },
        { "data.json", "application/json" },
        { "fonts/x.woff2", "font/woff2" },
        { "README", "application/octet-stream" },
        { "dir.js/file", "application/octet-stream" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(media_type_for(c.name), c.type) << c.name;
}

TEST(Navigation, OurDocumentsAreAllowedAndTheEmptyPageOnlyUnderAutomation)
{
    for (bool automation : { false, true }) {
        for (char const* uri : { "app://main/", "app://main/quick-capture.html" })
            EXPECT_EQ(judge_navigation({ .uri = uri, .automation = automation }), NavigationVerdict::Allow) << uri;
        for (char const* uri :
            { "app://other/", "app:main/", "http://127.0.0.1:8080/", "file:///etc/passwd", "about:srcdoc" })
            EXPECT_EQ(judge_navigation({ .uri = uri, .automation = automation }), NavigationVerdict::Refuse) << uri;
    }
    // Automation is left out here and is off by default, so the empty page is refused unless a
    // caller asks for it.
    EXPECT_EQ(judge_navigation({ .uri = "about:blank" }), NavigationVerdict::Refuse);
    EXPECT_EQ(judge_navigation({ .uri = "about:blank", .automation = true }), NavigationVerdict::Allow);
}

// Leaving the app takes a link click with button 1, a sign of intent (ctrl, shift or a new-window
// target), no alt or meta, and an http, https, mailto or tel address. Each refused row breaks one
// of these conditions and keeps the others, so it shows which one decided.
TEST(Navigation, OnlyADeliberateLinkClickGoesToTheDefaultHandler)
{
    // The starting point is a plain click, which is itself refused; each case then changes only
    // the fields it is about.
    auto click
        = [](char const* uri) { return NavigationRequest { .uri = uri, .link_click = true, .mouse_button = 1 }; };
    struct Case {
        char const* what;
        NavigationRequest request;
        NavigationVerdict verdict;
    };
    // Takes the request by value, so the change applies to a copy that is returned for the table.
    auto with = [](NavigationRequest r, auto change) {
        change(r);
        return r;
    };
    Case const cases[] = {
        { "ctrl", with(click("https://example.com/"), [](auto& r) { r.ctrl = true; }),
            NavigationVerdict::OpenWithDefaultHandler },
        { "shift", with(click("http://example.com/"), [](auto& r) { r.shift = true; }),
            NavigationVerdict::OpenWithDefaultHandler },
        { "_blank mail", with(click("mailto:a@example.com"), [](auto& r) { r.new_window = true; }),
            NavigationVerdict::OpenWithDefaultHandler },
        { "_blank tel, scheme in capitals", with(click("TEL:+123"), [](auto& r) { r.new_window = true; }),
            NavigationVerdict::OpenWithDefaultHandler },
        { "plain click", click("https://example.com/"), NavigationVerdict::Refuse },
        { "ctrl with alt", with(click("https://example.com/"), [](auto& r) { r.ctrl = r.alt = true; }),
            NavigationVerdict::Refuse },
        { "ctrl with meta", with(click("https://example.com/"), [](auto& r) { r.ctrl = r.meta = true; }),
            NavigationVerdict::Refuse },
        { "middle button", with(click("https://example.com/"), [](auto& r) { r.ctrl = true, r.mouse_button = 2; }),
            NavigationVerdict::Refuse },
        { "other scheme", with(click("file:///etc/passwd"), [](auto& r) { r.ctrl = true; }),
            NavigationVerdict::Refuse },
        { "javascript", with(click("javascript:alert(1)"), [](auto& r) { r.new_window = true; }),
            NavigationVerdict::Refuse },
        { "script, not a click",
            with(click("https://example.com/"), [](auto& r) { r.link_click = false, r.new_window = true; }),
            NavigationVerdict::Refuse },
    };
    for (auto const& c : cases)
        EXPECT_EQ(judge_navigation(c.request), c.verdict) << c.what;
}

// With a 960 by 680 window and a border of 5, the left band covers x from 0 up to but not
// including 5, and the right band starts at 960 - 5 = 955. So 4.9 is West and 5 is inside, while
// 955 is East and 954 is inside. A point in two bands at once is a corner.
TEST(WindowEdges, CornersWinOverSidesAndTheInsideIsNoEdge)
{
    struct Case {
        double x, y;
        WindowEdge edge;
    };
    Case const cases[] = {
        { 0, 0, WindowEdge::NorthWest },
        { 959, 679, WindowEdge::SouthEast },
        { 959, 0, WindowEdge::NorthEast },
        { 2, 679, WindowEdge::SouthWest },
        { 480, 4, WindowEdge::North },
        { 480, 675, WindowEdge::South },
        { 4.9, 300, WindowEdge::West },
        { 955, 300, WindowEdge::East },
        { 5, 5, WindowEdge::None },
        { 954, 674, WindowEdge::None },
    };
    for (auto const& c : cases)
        EXPECT_EQ(edge_at(c.x, c.y, 960, 680, 5), c.edge) << c.x << "," << c.y;
}
