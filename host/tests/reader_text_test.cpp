#include "now_playing/reader_text.h"
#include <gtest/gtest.h>

using namespace cantora::now_playing;

TEST(ReaderText, TrimsUnicodeWhiteSpaceButKeepsInnerSpaces)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    Case const cases[] = {
        { "  Song  ", "Song" }, { "\t\r\nSong\v\f", "Song" }, { "\u3000焼きたての朝\u3000", "焼きたての朝" },
        { "\u00a0\u2003Song\u202f\u205f", "Song" }, { "\u0085\u1680Song\u2028\u2029", "Song" },
        { "two  words", "two  words" }, { " \u3000 \u00a0 ", "" }, { "", "" },
        { "\u200bSong", "\u200bSong" }, // zero width space is not White_Space
    };
    for (auto const& c : cases)
        EXPECT_EQ(trim_white_space(c.input), c.expected) << c.input;
}

TEST(ReaderText, ShownTextDropsControlsAndTurnsLineBreaksIntoSpaces)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    Case const cases[] = {
        { "Song\x1b[31m red\x07", "Song[31m red" },                    // ESC and BEL
        { "Line one\nLine two\r\nthree", "Line one Line two  three" }, // line breaks keep the words apart
        { "Tab\there", "Tab here" },
        { "C1\u009b2J\u0085next", "C12J next" }, // CSI (U+009B) goes, NEL is a line break
        { "Para\u2028graph\u2029s", "Para graph s" },
        { "DEL\x7f gone", "DEL gone" },
        { std::string("NUL\0inside", 11), "NULinside" },
        { "\x1b\x07 Title \n", "Title" },       // controls go before the trim
        { "\u202eevil.mp3", "\u202eevil.mp3" }, // direction controls stay for the document to isolate
        { "焼きたての朝", "焼きたての朝" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(shown_text(c.input), c.expected) << c.input;
}

TEST(ReaderText, InvalidUtf8BecomesReplacementCharacters)
{
    // The literal is split because "b" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(trim_white_space("a\xff"
                               "b"),
        "a\uFFFD"
        "b");
    // A sequence cut short gives one replacement character for each of its bytes, not one for the
    // whole.
    EXPECT_EQ(trim_white_space("\xe3\x81"), "\uFFFD\uFFFD");
    EXPECT_EQ(trim_white_space("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD"); // an encoded surrogate
}

TEST(ReaderText, LeadBytesF5ToFFAreNeverTheStartOfASequence)
{
    // Followed by continuation bytes they must not pass as a three-byte sequence.
    for (int lead = 0xF5; lead <= 0xFF; ++lead) {
        std::string input = "a";
        input += char(lead);
        input += "\x80\x80z";
        EXPECT_EQ(trim_white_space(input), "a\uFFFD\uFFFD\uFFFDz") << "lead byte " << lead;
    }
    EXPECT_EQ(trim_white_space("\xf4\x8f\xbf\xbf"), "\U0010FFFF");
    EXPECT_EQ(trim_white_space("\xf4\x90\x80\x80"), "\uFFFD\uFFFD\uFFFD\uFFFD"); // beyond U+10FFFF
}

TEST(ReaderText, LowerCasesAsciiLettersOnly)
{
    EXPECT_EQ(ascii_lower("Spotify.EXE"), "spotify.exe");
    // The bytes of "Ä" lie outside A to Z and pass unchanged, so the text stays valid UTF-8.
    EXPECT_EQ(ascii_lower("ÄPPLEMUSIC"), "Äpplemusic");
}
