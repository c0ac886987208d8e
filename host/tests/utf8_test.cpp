/*
 * Tests the UTF-8 helpers on tables of short texts: the validity check, the conversion to code
 * points and back, the count in UTF-16 units, and the cut to a byte limit. The inputs sit at the
 * edges of the encoding, such as the last code point U+10FFFF, and mix characters of one to four
 * bytes.
 */
#include "base/utf8.h"
#include <gtest/gtest.h>

using namespace cantora;

TEST(Utf8, AcceptsWellFormedTextOnly)
{
    struct Case {
        std::string text;
        // Stricter than the encoding itself: a NUL inside the text counts as invalid although it
        // is a legal code point. That case passes its length, as the string would otherwise end at
        // the NUL.
        bool valid;
    };
    Case const cases[] = {
        { "", true }, { "DESKTOP-1", true }, { "é€😀", true }, { "\xf4\x8f\xbf\xbf", true }, // U+10FFFF
        { std::string("a\0b", 3), false },                                                  // NUL inside
        { "\xff\xfe", false },                                                              // never a lead byte
        { "\x80", false },                                                                  // lone continuation
        { "\xc3", false },                                                                  // cut short
        { "\xe2\x82", false },                                                              // cut short
        { "\xc0\xaf", false },                                                              // overlong "/"
        { "\xe0\x80\xaf", false },                                                          // overlong "/"
        { "\xed\xa0\x80", false },                                                          // surrogate U+D800
        { "\xf4\x90\x80\x80", false },                                                      // above U+10FFFF
        { "\xc3\x28", false },                                                              // bad continuation
    };
    // The text is printed in escaped form on failure, since most of the refused inputs cannot be
    // shown as they are.
    for (auto const& c : cases)
        EXPECT_EQ(valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, CodePointsRoundTripAndCountInUtf16Units)
{
    struct Case {
        std::string text;
        std::u32string points;
        // One unit for a code point up to U+FFFF and two above it, so "😀a" has two code points but
        // 2 + 1 = 3 units.
        std::size_t utf16;
    };
    Case const cases[] = {
        { "", U"", 0 },
        { "abc", U"abc", 3 },
        { "é€", U"é€", 2 },
        { "歌う", U"歌う", 2 },
        { "😀a", U"😀a", 3 }, // outside the BMP: a surrogate pair
        { "\xf4\x8f\xbf\xbf", U"\U0010FFFF", 2 },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(utf8_to_u32(c.text), c.points) << c.text;
        EXPECT_EQ(u32_to_utf8(c.points), c.text) << c.text;
        EXPECT_EQ(utf16_units(c.points), c.utf16) << c.text;
    }
    // The euro sign takes three bytes and two are given. They are dropped, with no replacement
    // character in their place.
    EXPECT_EQ(utf8_to_u32("a\xe2\x82"), U"a") << "a sequence cut short at the end ends the text";
}

TEST(Utf8, CutsNeverInsideACharacter)
{
    struct Case {
        std::string text;
        // An upper limit, not an exact length. "a€b" takes 1 + 3 + 1 bytes: a limit of 4 keeps
        // "a€", while 2 falls inside the euro sign and goes back to "a". An emoji of four bytes
        // under a limit of 3 leaves nothing.
        std::size_t max_bytes;
        std::string cut;
    };
    Case const cases[] = {
        { "DESKTOP-1", 60, "DESKTOP-1" },
        { "abcdef", 3, "abc" },
        { "a€b", 2, "a" }, // € takes three bytes
        { "a€b", 4, "a€" },
        { "😀", 3, "" },
        { "", 0, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(cut_utf8(c.text, c.max_bytes), c.cut) << c.text << " at " << c.max_bytes;
}
