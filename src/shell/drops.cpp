/*
 * Collects web links and file URIs from the data of a drag and drop, whichever of several text
 * forms it comes in. A caller can pass the data of several targets with the same DropContents:
 * results add up, and add_link merges repeated addresses. The forms are cut into views of the
 * incoming bytes, and what is kept is copied out, so the data need only last for the call.
 */
#include "shell/drops.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace quorvel::shell {

namespace {

constexpr std::array<std::string_view, 7> TARGETS { "text/uri-list", "text/x-moz-url", "_NETSCAPE_URL",
    "text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING" };

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    // Only `text` is lowered, so `prefix` must be given in lower case. The cast matters: tolower
    // is undefined for a negative char.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
    });
}

std::string_view trimmed(std::string_view text)
{
    // NUL counts as blank, so a terminator sent along with the data does not end up in an address.
    auto const blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> lines(std::string_view text)
{
    // Blank lines inside the text are kept, since read_pairs counts on positions, but a final
    // newline adds none: "a\r\n\r\nb\n" gives "a", "" and "b".
    std::vector<std::string_view> out;
    while (!text.empty()) {
        auto const end = text.find('\n');
        out.push_back(trimmed(text.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

void append_utf8(std::string& out, std::uint32_t code)
{
    // U+20AC, for example, takes the third branch and becomes E2 82 AC. The caller has replaced
    // lone surrogates already.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Little-endian UTF-16, as the form is written on this platform, a byte-order
// mark honoured; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(std::string_view bytes)
{
    bool big_endian = false;
    std::size_t at = 0;
    auto const unit = [&](std::size_t i) {
        auto const lo = static_cast<unsigned char>(bytes[i]);
        auto const hi = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? static_cast<std::uint32_t>((lo << 8) | hi) : static_cast<std::uint32_t>((hi << 8) | lo);
    };
    if (bytes.size() >= 2) {
        auto const first = static_cast<unsigned char>(bytes[0]);
        auto const second = static_cast<unsigned char>(bytes[1]);
        if (first == 0xFF && second == 0xFE) {
            at = 2;
        } else if (first == 0xFE && second == 0xFF) {
            big_endian = true;
            at = 2;
        }
    }
    std::string out;
    // An odd byte at the end is dropped, as it makes no whole unit.
    for (; at + 1 < bytes.size(); at += 2) {
        std::uint32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size()) {
            std::uint32_t const low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step skips
                // the second half of the pair.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            } else {
                // Only the first unit is replaced; the one after it is read again on its own in
                // the next round.
                code = 0xFFFD;
            }
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        // A NUL unit ends the text, and whatever follows it is ignored.
        if (code == 0)
            break;
        append_utf8(out, code);
    }
    return out;
}

// Address and title on alternate lines.
void read_pairs(std::string_view text, DropContents& into)
{
    auto const parts = lines(text);
    // Steps by two even when the address is refused, so its title is not mistaken for the next
    // address. A last address without a title line gets an empty title.
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        if (is_web_address(parts[i]))
            into.add_link(std::string(parts[i]), i + 1 < parts.size() ? std::string(parts[i + 1]) : std::string());
    }
}

} // namespace

void DropContents::add_link(std::string url, std::string title)
{
    // The scheme in lower case, as every other part of the program expects
    // of an address (it opens "HTTPS://..." as a file otherwise).
    auto const scheme_end = url.find("://");
    std::transform(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(std::min(scheme_end, url.size())),
        url.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Compared after the lowering, so spellings that differ only in the scheme's case are one
    // link. The first title that is not empty stays: a form without titles may be read before or
    // after one that has them.
    auto const same
        = std::find_if(links.begin(), links.end(), [&](DroppedLink const& link) { return link.url == url; });
    if (same == links.end())
        links.push_back({ std::move(url), std::move(title) });
    else if (same->title.empty())
        same->title = std::move(title);
}

bool is_drop_target(std::string_view target)
{
    return std::find(TARGETS.begin(), TARGETS.end(), target) != TARGETS.end();
}

bool is_web_address(std::string_view text)
{
    if (!starts_with_nocase(text, "http://") && !starts_with_nocase(text, "https://"))
        return false;
    auto const scheme_end = text.find("://") + 3;
    if (scheme_end >= text.size())
        return false;
    // Spaces and control characters rule the text out, while bytes from 0x80 up pass. As signed
    // chars those would be negative and fail the comparison, hence the unsigned parameter.
    return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

void read_drop_data(std::string_view target, std::string_view data, DropContents& into)
{
    if (target == "text/uri-list") {
        for (auto const line : lines(data)) {
            // Lines starting with '#' are comments in the uri-list format.
            if (line.empty() || line.front() == '#')
                continue;
            if (starts_with_nocase(line, "file:"))
                into.file_uris.emplace_back(line);
            else if (is_web_address(line))
                into.add_link(std::string(line), {});
        }
    } else if (target == "text/x-moz-url") {
        // The converted string is a temporary that lasts until read_pairs returns, which is long
        // enough for the views into it.
        read_pairs(utf16_to_utf8(data), into);
    } else if (target == "_NETSCAPE_URL") {
        read_pairs(data, into);
    } else if (is_drop_target(target)) {
        auto const text = trimmed(data);
        if (is_web_address(text))
            into.add_link(std::string(text), {});
    }
}

Json links_json(std::vector<DroppedLink> const& links)
{
    Json out = Json::array();
    // An empty title goes out as null, so the page can tell that none was given.
    for (auto const& link : links)
        out.push_back(Json { { "url", link.url }, { "title", link.title.empty() ? Json(nullptr) : Json(link.title) } });
    return out;
}

} // namespace quorvel::shell
