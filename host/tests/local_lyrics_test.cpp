/*
 * Pins down how lyrics are found and read, from a track's file URL to the text that is shown. Most
 * tests are tables of an input and its expected result, in which a null or an empty optional
 * stands for a refusal. They cover URLs and file names, building LRC text from timed entries,
 * telling synced from plain text, decoding file bytes, and turning down input that is too large or
 * has no words. The limits come from the library's constants, so the size checks follow when those
 * change.
 */
#include "lyrics/file_url.h"
#include "lyrics/found_lyrics.h"
#include "lyrics/lrc_text.h"
#include "lyrics/lyrics_file_text.h"
#include "lyrics/name_fold.h"
#include "lyrics/synced_text.h"
#include <gtest/gtest.h>

using namespace cantora::lyrics;

namespace {

// A success gives an empty string, so a search for a word in the message also fails when the input
// was wrongly accepted.
std::string error_of(std::expected<std::string, std::string> const& outcome)
{
    return outcome ? std::string() : outcome.error();
}

} // namespace

TEST(LocalLyrics, FileUrlsBecomePathsOnlyWhenPlainAndLocal)
{
    struct Case {
        char const* url;
        char const* path; // null: refused
    };
    // Percent escapes are decoded once: %25 becomes a plain percent sign, and %3F or %23 become
    // part of the name, while a bare ? or # is refused. Dot segments are refused in escaped form
    // too, so the check has to hold for the decoded path.
    Case const cases[] = {
        { "file:///music/a.mp3", "/music/a.mp3" },
        { "FILE:///music/a.mp3", "/music/a.mp3" },
        { "file://localhost/music/a.mp3", "/music/a.mp3" },
        { "file:///music/A%20B%C3%A9.flac", "/music/A Bé.flac" },
        { "file:///music/100%25.mp3", "/music/100%.mp3" },
        { "file:///music/a%3Fb%23c.mp3", "/music/a?b#c.mp3" },
        { "file://server/music/a.mp3", nullptr },
        { "file://localhost.evil/music/a.mp3", nullptr },
        { "https://open.spotify.com/track/1", nullptr },
        { "/music/a.mp3", nullptr },
        { "file:///music/a.mp3?x=1", nullptr },
        { "file:///music/a.mp3#t=1", nullptr },
        { "file:///music/a%00.mp3", nullptr },
        { "file:///music/a%2.mp3", nullptr },
        { "file:///music/a%zz.mp3", nullptr },
        { "file:///music/../etc/passwd", nullptr },
        { "file:///music/%2E%2E/etc/passwd", nullptr },
        { "file:///music/./a.mp3", nullptr },
        { "file://", nullptr },
    };
    for (auto const& c : cases) {
        auto path = path_from_file_url(c.url);
        if (c.path) {
            // A refusal is turned into text that cannot equal the path, so a failure prints the
            // reason.
            EXPECT_EQ(path.value_or("(refused: " + error_of(path) + ")"), c.path) << c.url;
        } else {
            EXPECT_FALSE(path) << c.url << " gave " << path.value_or("");
        }
    }
    // The eight characters of the prefix come on top of the maximum, so this URL is eight bytes
    // over the limit.
    EXPECT_FALSE(path_from_file_url("file:///" + std::string(kMaxTrackUrlBytes, 'a')));
}

TEST(LocalLyrics, TimedTextBecomesLrcLinesOrWordTimedLines)
{
    // 62'500 ms is one minute and 2.5 seconds, written as 01:02.50. No entry has a line break, so
    // each becomes a line of its own without word times.
    EXPECT_EQ(lrc_from_timed_text({ { 1000, "One" }, { 62'500, "Two" } }).value(), "[00:01.00]One\n[01:02.50]Two\n");
    // Entries that mark line breaks make the others words of their line.
    EXPECT_EQ(lrc_from_timed_text({ { 1000, "Hel" }, { 1500, "lo" }, { 3000, "\nworld" } }).value(),
        "[00:01.00]<00:01.00>Hel<00:01.50>lo\n[00:03.00]<00:03.00>world\n");
    // The break may also stand at the end of an entry: it closes the line after "a", so "b" and
    // "c" become words of the next one.
    EXPECT_EQ(lrc_from_timed_text({ { 1000, "a\n" }, { 2000, "b" }, { 2500, "c" } }).value(),
        "[00:01.00]<00:01.00>a\n[00:02.00]<00:02.00>b<00:02.50>c\n");
    // Times outside what a tag can say are held at its ends.
    EXPECT_EQ(lrc_from_timed_text({ { -5, "x" } }).value(), "[00:00.00]x\n");
    // That is more than 16,000 minutes, while the tag has room for 999.
    EXPECT_EQ(lrc_from_timed_text({ { 999'999'999, "x" } }).value(), "[999:59.99]x\n");
    EXPECT_EQ(lrc_from_timed_text({}).value(), "");
}

TEST(LocalLyrics, TimedTextOverTheLimitsIsRefused)
{
    // Without line breaks every entry is a line, so this is one line too many.
    std::vector<TimedText> lines(kMaxLyricsLines + 1, TimedText { 0, "la" });
    EXPECT_NE(error_of(lrc_from_timed_text(lines)).find("lines"), std::string::npos);
    std::vector<TimedText> entries(1'000'000, TimedText { 0, "la" });
    EXPECT_NE(error_of(lrc_from_timed_text(entries)).find("entries"), std::string::npos);
    // Three halves of the byte limit exceed it with only three lines. The word searched for in
    // each message tells which limit was hit.
    std::vector<TimedText> long_lines(3, TimedText { 0, std::string(kMaxLyricsBytes / 2, 'a') });
    EXPECT_NE(error_of(lrc_from_timed_text(long_lines)).find("KiB"), std::string::npos);
}

TEST(LocalLyrics, TextIsSyncedWithLineTimesElsePlainAndRefusedOverTheLimits)
{
    struct Case {
        std::string text;
        std::optional<LyricsKind> kind; // nothing: refused
    };
    // A byte order mark, leading blanks and a one-digit minute do not prevent a line time from
    // being recognised. An [ar:] tag is not a time, and neither is one with four decimals, so
    // those texts count as plain.
    Case const cases[] = {
        { "[00:01.00]Hello\n", LyricsKind::Synced },
        { "\xEF\xBB\xBF  [1:02]Hello\r\n", LyricsKind::Synced },
        { "[ar:Someone]\nJust words\n", LyricsKind::Plain },
        { "Just words\nmore", LyricsKind::Plain },
        { "[00:12.3456]not a tag", LyricsKind::Plain },
        { " \n\t", std::nullopt },
        { std::string(kMaxLyricsBytes + 1, 'a'), std::nullopt },
        { std::string(kMaxLyricsLines + 1, '\n'), std::nullopt },
    };
    for (auto const& c : cases) {
        auto found = lyrics_from_text(c.text);
        ASSERT_EQ(found.has_value(), c.kind.has_value()) << c.text.substr(0, 40);
        if (found) {
            EXPECT_EQ(found->kind, *c.kind) << c.text.substr(0, 40);
        }
    }
    // The length is given because the text holds a zero byte: 10 characters of tag and 5 after it.
    // The literal is split so that the b is not read as part of the hex escape. The invalid byte
    // becomes U+FFFD and the zero byte is dropped.
    auto mended = lyrics_from_text(std::string("[00:01.00]a\xFF"
                                               "b\0c",
        15));
    EXPECT_EQ(mended->text,
        "[00:01.00]a\xEF\xBF\xBD"
        "bc");
}

TEST(LocalLyrics, FolderNamesFollowTheUsualPatternsAndFoldCase)
{
    // A slash cannot be part of a file name and becomes an underscore. The order of the two names
    // is checked as well.
    EXPECT_EQ(folder_file_names("AC/DC", "Back in Black"),
        (std::vector<std::string> { "AC_DC-Back in Black.lrc", "AC_DC - Back in Black.lrc" }));
    EXPECT_EQ(folder_file_names("", "Solo"), (std::vector<std::string> { "Solo.lrc" }));
    EXPECT_TRUE(folder_file_names("Someone", "").empty());
    EXPECT_EQ(fold_name("ÉCOLE Straße ΑΒΓ ДОМ Ёж Łódź"), fold_name("école straße αβγ дом ёж łódź"));
    EXPECT_EQ(fold_name("夜に駆ける"), "夜に駆ける");
    EXPECT_EQ(sibling_lrc_path("/m/a.song.mp3"), "/m/a.song.lrc");
    // Only a dot inside the file name starts an extension: not one in a folder's name and, as the
    // next case shows, not a leading one.
    EXPECT_EQ(sibling_lrc_path("/m.d/noext"), "/m.d/noext.lrc");
    EXPECT_EQ(sibling_lrc_path("/m/.hidden"), "/m/.hidden.lrc");
}

namespace {

// Stands in for the system's detector: answers one text for bytes it was told about.
class KnownCharsets final : public cantora::platform::TextCharsets {
public:
    // Counts each call, so a test can tell whether the detector was consulted. Other bytes get no
    // answer, which leaves the caller to its own fallback.
    std::optional<std::string> to_utf8(std::string_view bytes) override
    {
        ++asked;
        if (bytes == "\x82\xB1\x82\xF1")
            return std::string("こん");
        return std::nullopt;
    }
    int asked { 0 };
};

} // namespace

TEST(LocalLyrics, LyricsFilesAreReadInTheEncodingTheyCameIn)
{
    struct Case {
        char const* what;
        std::string bytes;
        char const* text;
    };
    using namespace std::string_literals;
    // The s suffix builds the strings with their full length; as plain C strings they would end at
    // the first zero byte of the UTF-16 data. A lone last byte becomes U+FFFD.
    Case const cases[] = {
        { "UTF-8", "[00:01.00]Café\n", "[00:01.00]Café\n" },
        { "UTF-8 with its mark", "\xEF\xBB\xBF[00:01.00]Café", "[00:01.00]Café" },
        { "UTF-16, little end first", "\xFF\xFE[\0\x30\0]\0\x53\x30\x93\x30"s, "[0]こん" },
        { "UTF-16, big end first", "\xFE\xFF\0[\0\x30\0]\x30\x53\x30\x93"s, "[0]こん" },
        { "UTF-16 with a pair for U+1F3B5", "\xFF\xFE\x3C\xD8\xB5\xDF"s, "\U0001F3B5" },
        { "UTF-16 cut inside a unit", "\xFF\xFE\x41\0\x42"s, "A\uFFFD" },
        { "Latin-1", "Caf\xE9 cr\xE8me", "Café crème" },
        { "Windows-1252 quotes and euro", "\x93quoted\x94 \x80 \x81", "“quoted” € \u0081" },
        { "Shift_JIS, through the detector", "\x82\xB1\x82\xF1", "こん" },
    };
    for (auto const& c : cases) {
        KnownCharsets charsets;
        EXPECT_EQ(lyrics_file_text(c.bytes, &charsets), c.text) << c.what;
    }
    // Unicode never asks the detector; without one, what is not UTF-8 is Windows-1252.
    KnownCharsets charsets;
    (void)lyrics_file_text("[00:01.00]Café\n", &charsets);
    (void)lyrics_file_text("\xFF\xFE\x41\0"s, &charsets);
    // Both calls above share this detector, so zero covers the UTF-8 and the UTF-16 text together.
    EXPECT_EQ(charsets.asked, 0);
    // These are the bytes the detector read as Japanese; without it each one becomes a character
    // of its own.
    EXPECT_EQ(lyrics_file_text("\x82\xB1\x82\xF1", nullptr), "‚±‚ñ");
}

TEST(LocalLyrics, LineTimesWithoutWordsAreNoLyrics)
{
    struct Case {
        char const* text;
        bool words;
    };
    // Line times, word times, header tags and blanks do not count as words. One line with text is
    // enough, and a lone < is ordinary text.
    Case const cases[] = {
        { "[00:01.00]One\n", true },
        { "[999:59.99]\n[999:59.99]\n[999:59.99]\n", false },
        { "[ti:Title]\n[ar:Band]\n[00:01.00]\n", false },
        { "[00:01.00][00:02.00]  \t\n", false },
        { "[00:01.00]<00:01.00> <00:01.50>\n", false },
        { "[00:01.00]<00:01.00>Hel<00:01.50>lo\n", true },
        { "\n\n[00:01.00]\n[00:09.00]last\n", true },
        { "[00:01.00]a < b\n", true },
    };
    for (auto const& c : cases) {
        EXPECT_EQ(has_lyric_words(c.text), c.words) << c.text;
        auto found = lyrics_from_text(c.text);
        // Both functions must agree: text without words is refused even though its line times are
        // valid.
        EXPECT_EQ(found.has_value(), c.words) << c.text;
        if (!c.words) {
            EXPECT_EQ(found.error(), "the lyrics are empty") << c.text;
        }
    }
}
