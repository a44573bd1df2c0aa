/*
 * Feeds read_drop_data the forms in which a drop is offered, each a format name with its raw
 * bytes, and checks what they leave in DropContents. One object is passed for all forms of a drop,
 * so a later form can complete what an earlier one left: the plain address comes first and its
 * title is filled in by a form that carries one. File addresses and web links are gathered apart.
 * is_web_address, the test for a single address, is checked directly at the end.
 */
#include <gtest/gtest.h>

#include "shell/drops.h"

using namespace quorvel::shell;

namespace {

// Other characters beyond ASCII would come out wrong, as each of their bytes would become a unit
// of its own.
std::string utf16le(std::string_view ascii_and_bmp)
{
    // Enough for the texts below: ASCII and the em dash.
    std::string out;
    for (std::size_t i = 0; i < ascii_and_bmp.size(); ++i) {
        unsigned code = static_cast<unsigned char>(ascii_and_bmp[i]);
        if (code == 0xE2 && ascii_and_bmp.substr(i, 3) == "\u2014") {
            code = 0x2014;
            // The em dash takes three bytes in UTF-8; two are skipped here and the loop steps over
            // the third.
            i += 2;
        }
        // The low byte goes first, so the em dash, 0x2014, is written as 14 20 and "h" as 68 00.
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

} // namespace

TEST(Drops, ABrowsersLinkIsReadFromEveryFormItOffersOnceWithItsTitle)
{
    DropContents drop;
    read_drop_data("text/uri-list", "https://example.org/a?b=c\r\n", drop);
    read_drop_data("text/x-moz-url", utf16le("https://example.org/a?b=c\nSlow reading \u2014 a guide"), drop);
    read_drop_data("text/plain;charset=utf-8", "https://example.org/a?b=c", drop);
    EXPECT_TRUE(drop.file_uris.empty());
    EXPECT_EQ(
        drop.links, (std::vector<DroppedLink> { { "https://example.org/a?b=c", "Slow reading \u2014 a guide" } }));
}

TEST(Drops, FilesStayFileAddressesAndOnlyWebAddressesBecomeLinks)
{
    DropContents drop;
    read_drop_data("text/uri-list",
        "# a comment\r\nfile:///home/ana/a%20b.txt\r\nHTTPS://EXAMPLE.ORG/\r\nmailto:ana@example.org\r\nftp://x/\r\n",
        drop);
    read_drop_data("_NETSCAPE_URL", "http://example.net/page\nA page", drop);
    read_drop_data("text/plain", "not an address", drop);
    read_drop_data("text/plain", "https://two words.example/", drop);
    read_drop_data("text/html", "<a href=\"https://example.com/\">x</a>", drop);
    EXPECT_EQ(drop.file_uris, (std::vector<std::string> { "file:///home/ana/a%20b.txt" }));
    // Only the scheme is put in lower case; the host keeps its capitals. The mail and ftp
    // addresses are dropped, and so are the address with a space in it and the one inside the
    // HTML.
    EXPECT_EQ(drop.links,
        (std::vector<DroppedLink> { { "https://EXAMPLE.ORG/", "" }, { "http://example.net/page", "A page" } }));
}

TEST(Drops, PlainTextIsALinkOnlyWhenAllOfItIsOneWebAddress)
{
    struct Case {
        char const* form;
        // A view with its own length, because one case ends in a NUL that counts: the address has
        // 21 characters and the view 22. The NUL must not reach the link.
        std::string_view text;
        char const* link; // empty: none
    };
    for (auto const& [form, text, link] : std::initializer_list<Case> {
             { "text/plain", "https://example.org/a", "https://example.org/a" },
             { "text/plain;charset=utf-8", "  HTTPS://Example.org/Path?Q \r\n", "https://Example.org/Path?Q" },
             { "UTF8_STRING", "\thttp://example.net/\n", "http://example.net/" },
             { "STRING", std::string_view("https://example.org/s\0", 22), "https://example.org/s" },
             { "text/plain", "see https://example.org/", "" },
             { "text/plain", "https://example.org/a\nhttps://example.org/b", "" },
             { "UTF8_STRING", "example.org", "" },
             { "STRING", "ftp://example.org/", "" },
         }) {
        // Made anew for each case, since links gather in the object.
        DropContents drop;
        read_drop_data(form, text, drop);
        EXPECT_TRUE(drop.file_uris.empty());
        auto const expected = *link ? std::vector<DroppedLink> { { link, "" } } : std::vector<DroppedLink> {};
        EXPECT_EQ(drop.links, expected) << form << ": " << text;
    }
}

TEST(Drops, WebAddressesAreOneLineOfHttpOrHttps)
{
    for (char const* yes : { "http://a", "https://example.org/x?y#z", "HtTpS://a.b" })
        EXPECT_TRUE(is_web_address(yes)) << yes;
    // These fail for having nothing after the slashes, a missing slash, another scheme, a line
    // break inside or a space in front.
    for (char const* no :
        { "", "http://", "https:/x", "file:///etc", "javascript:alert(1)", "https://a\nb", " https://a" })
        EXPECT_FALSE(is_web_address(no)) << no;
}
