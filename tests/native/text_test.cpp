#include <string>

#include <gtest/gtest.h>

#include "base/text.h"

using quorvel::lossy_utf8;

TEST(LossyUtf8, KeepsValidTextAndReplacesEachMaximalInvalidSubpart)
{
    struct Case {
        std::string bytes;
        std::string text;
    };
    std::string const R = "\xEF\xBF\xBD";
    Case const cases[] = {
        { "plain.txt", "plain.txt" },
        { "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF",
            "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF" },
        { "caf\xE9.txt", "caf" + R + ".txt" }, // Latin-1 e acute
        { "\x80\xBF", R + R }, // stray trailing bytes, one each
        { "\xC0\xAF", R + R }, // overlong: C0 never starts a sequence
        { "\xE0\x80\xAF", R + R + R }, // overlong three-byte form
        { "\xED\xA0\x80", R + R + R }, // a surrogate
        { "\xF4\x90\x80\x80", R + R + R + R }, // beyond U+10FFFF
        { "\xF0\x9F\x98", R }, // truncated at the end: one replacement
        { "\xF0\x9F\x98\x41", R + "A" }, // the breaking byte starts afresh
        { "\xE2\x82\xC3\xA9", R + "\xC3\xA9" },
        { "a\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64", "a" + R + R + R + "b" + R + "c" + R + R + "d" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
}
