/*
 * Runs the UTF-8 helpers over tables of text and checks that they agree on what is well formed and
 * on what stands in for the rest. Strings go in as raw bytes, code points or UTF-16 units, and the
 * expected results are written out by hand. The malformed-input table then sends the same bytes
 * through validation, repair, decoding, re-encoding and counting, so a change to one helper that
 * the others don't follow shows up there. Where text can't be represented, the expected output is
 * U+FFFD.
 */
#include "base/utf8.h"
#include <cstdint>
#include <gtest/gtest.h>

using namespace cantora;

TEST(Utf8, AcceptsWellFormedTextOnly)
{
    struct Case {
        std::string text;
        bool valid;
    };
    // The NUL case passes its length, 3, because a std::string built from the bare literal would
    // stop at the NUL and test just "a".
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
    for (auto const& c : cases)
        EXPECT_EQ(valid_utf8(c.text), c.valid) << testing::PrintToString(c.text);
}

TEST(Utf8, CodePointsRoundTripAndCountInUtf16Units)
{
    struct Case {
        std::string text;
        std::u32string points;
        // Code units, not code points: "😀a" is two code points but 2 + 1 = 3 units.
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
    // E2 announces three bytes and only two are there. The lead byte is replaced alone, then 82 is
    // met as a lone continuation and replaced too.
    EXPECT_EQ(utf8_to_u32("a\xe2\x82"), U"a\uFFFD\uFFFD") << "a sequence cut short: one U+FFFD per byte";
    // This overload counts straight from UTF-8: 1 for "a", 2 for the surrogate pair, 1 for "歌".
    EXPECT_EQ(utf16_units(std::string_view("a😀歌")), 4u);
}

// Every decoder of the house goes through decode_utf8_char: malformed input is one invalid byte at a time.
TEST(Utf8, MalformedInputIsReplacedOneByteAtATime)
{
    struct Case {
        std::string name;
        std::string bytes;
        // One U+FFFD for each invalid byte, while the valid bytes around it stay: E2 82 "z"
        // becomes two replacements and "z".
        std::string valid; // make_valid_utf8
        bool first_valid;  // the first decoded character
        // Bytes consumed by the first decode. It is 1 for malformed input, whatever length the
        // lead byte announced, so a decoder moves on and tries the very next byte.
        std::size_t first_length;
    };
    Case const cases[] = {
        { "well-formed", "aé€😀", "aé€😀", true, 1 },
        { "U+10FFFF, the last code point", "\xf4\x8f\xbf\xbf", "\U0010FFFF", true, 4 },
        { "U+E000 after the surrogates", "\xee\x80\x80", "\uE000", true, 3 },
        { "overlong two-byte /", "\xc0\xaf", "\uFFFD\uFFFD", false, 1 },
        { "overlong two-byte NUL", "\xc1\x80", "\uFFFD\uFFFD", false, 1 },
        { "overlong three-byte /", "\xe0\x80\xaf", "\uFFFD\uFFFD\uFFFD", false, 1 },
        { "overlong four-byte /", "\xf0\x80\x80\xaf", "\uFFFD\uFFFD\uFFFD\uFFFD", false, 1 },
        { "high surrogate U+D800", "\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD", false, 1 },
        { "low surrogate U+DFFF", "\xed\xbf\xbf", "\uFFFD\uFFFD\uFFFD", false, 1 },
        { "U+110000, above the last", "\xf4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", false, 1 },
        { "lead byte F5", "\xf5\x80\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD", false, 1 },
        { "lead byte FF", "\xff!", "\uFFFD!", false, 1 },
        { "lone continuation", "\x80!", "\uFFFD!", false, 1 },
        { "two-byte cut short at the end", "\xc3", "\uFFFD", false, 1 },
        { "three-byte cut short at the end", "\xe2\x82", "\uFFFD\uFFFD", false, 1 },
        { "four-byte cut short at the end", "\xf0\x9f\x98", "\uFFFD\uFFFD\uFFFD", false, 1 },
        { "three-byte cut short inside", "\xe2\x82z", "\uFFFD\uFFFDz", false, 1 },
        { "bad continuation", "\xc3\x28", "\uFFFD(", false, 1 },
        { "NUL is UTF-8, only valid_utf8 refuses it", std::string("\0a", 2), std::string("\0a", 2), true, 1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(make_valid_utf8(c.bytes), c.valid);
        auto const first = decode_utf8_char(c.bytes);
        EXPECT_EQ(first.length, c.first_length);
        EXPECT_EQ(first.valid, c.first_valid);
        // first_chars cuts without repairing: for FF "!" it returns the raw byte FF, not U+FFFD.
        EXPECT_EQ(first_chars(c.bytes, 1), c.bytes.substr(0, c.first_length)) << "an invalid byte counts as one";
        if (!first.valid) {
            EXPECT_EQ(first.code, kReplacementCharacter);
        }
        // Repair leaves well-formed text unchanged, so equality with the input means valid. NUL is
        // the exception: it survives repair, yet valid_utf8 refuses it.
        EXPECT_EQ(valid_utf8(c.bytes), c.valid == c.bytes && !c.bytes.contains('\0'));
        // Decoding to code points and encoding again must give the same text as make_valid_utf8
        // does in one go.
        EXPECT_EQ(u32_to_utf8(utf8_to_u32(c.bytes)), c.valid) << "the decoder and the encoder agree";
        EXPECT_EQ(utf16_units(std::string_view(c.bytes)), utf16_units(utf8_to_u32(c.bytes)));
    }
}

TEST(Utf8, TheEncoderWritesNoSurrogateOrValueAboveTheLast)
{
    struct Case {
        char32_t code;
        std::string utf8;
    };
    // The edges of each range: 0x7FF is the last two-byte value (DF BF) and 0xFFFF the last
    // three-byte one. D800 and DFFF bound the surrogates, and 0x110000 is the first value past the
    // end.
    Case const cases[] = {
        { U'a', "a" },
        { 0x7FF, "\xdf\xbf" },
        { 0xFFFF, "\xef\xbf\xbf" },
        { 0x10FFFF, "\xf4\x8f\xbf\xbf" },
        { 0xD800, "\uFFFD" },
        { 0xDFFF, "\uFFFD" },
        { 0x110000, "\uFFFD" },
    };
    for (auto const& c : cases) {
        std::string out;
        append_utf8(out, c.code);
        // The cast makes the code print as a hex number, since a char32_t can't be streamed to a
        // narrow stream.
        EXPECT_EQ(out, c.utf8) << std::hex << std::uint32_t(c.code);
    }
}

TEST(Utf8, Utf16PairsAreJoinedAndLoneSurrogatesReplaced)
{
    // U+1F3B5 is the pair D83C DFB5 in UTF-16; the two lone halves below are taken from it.
    EXPECT_EQ(utf16_to_utf8(u"Caf\u00e9 \U0001F3B5"), "Caf\u00e9 \U0001F3B5");
    std::u16string lone_high = u"a";
    lone_high += char16_t(0xD83C);
    lone_high += u"b";
    // The unit after the lone high surrogate must survive: "b" is not swallowed as the missing
    // half.
    EXPECT_EQ(utf16_to_utf8(lone_high), "a\uFFFDb");
    std::u16string lone_low(1, char16_t(0xDFB5));
    EXPECT_EQ(utf16_to_utf8(lone_low), "\uFFFD");
    // Here no unit follows the high surrogate, so the end of the text has to be checked before
    // looking for its partner.
    std::u16string high_at_end = u"x";
    high_at_end += char16_t(0xD83C);
    EXPECT_EQ(utf16_to_utf8(high_at_end), "x\uFFFD");
}
