#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

// What a drag from another program carries, read from the forms it offers:
// files as file addresses, web addresses with the page's title where the
// form has one. Platform-neutral, so that every backend reads drags alike.
namespace quorvel::shell {

struct DroppedLink {
    std::string url;
    std::string title; // empty when the drag carries none
    bool operator==(DroppedLink const&) const = default;
};

struct DropContents {
    std::vector<std::string> file_uris;
    std::vector<DroppedLink> links;

    bool empty() const { return file_uris.empty() && links.empty(); }
    // A link offered in several forms counts once, with the first title
    // given; its scheme is kept in lower case.
    void add_link(std::string url, std::string title);
};

// The forms of a drag that are read, by their target names.
bool is_drop_target(std::string_view target);

// An http or https address (either case) of one line, without blanks.
bool is_web_address(std::string_view text);

// Reads one form's data into `into`: "text/uri-list" (file addresses and web
// addresses), "text/x-moz-url" (UTF-16: address, line break, title),
// "_NETSCAPE_URL" (the same in UTF-8), and plain text that is a web address.
void read_drop_data(std::string_view target, std::string_view data, DropContents& into);

// The links as the page receives them: [{ "url", "title" }], title null when none.
Json links_json(std::vector<DroppedLink> const&);

} // namespace quorvel::shell
