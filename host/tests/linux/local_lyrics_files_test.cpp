// The user's own lyrics read from real files on disk: tags written by TagLib, a .lrc beside the song,
// a lyrics folder, and hostile files where a song or lyrics should be.
#include "linux/song_files.h"
#include "lyrics/local_lyrics.h"
#include "lyrics/lrc_text.h"
#include "platform/linux/child_tag_reader.h"
#include "platform/linux/posix_local_files.h"
#include "platform/linux/uchardet_charsets.h"
#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iconv.h>
#include <iterator>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace cantora;
using namespace cantora::linux_tests;
using cantora::lyrics::LyricsKind;

namespace {

// One lyrics candidate reduced to plain values. In these tests the source is "file" for the song's
// tags and the .lrc beside it, and "folder" for the lyrics folder; the id is "tags", "lrc" or the
// name of the file in that folder.
struct Seen {
    std::string source;
    std::string id;
    LyricsKind kind;
    std::string text;
};

// The candidates keep the order of the lookup's answer, which the tests read as the order of
// preference. Problems and reasons are filled together, so the same index in both speaks of the
// same problem.
struct Outcome {
    std::vector<Seen> candidates;
    std::vector<std::string> problems;
    std::vector<std::string> reasons;
};

// The folder argument has three meanings: an empty string (the default here) turns the lyrics
// folder off, nullopt asks for ~/.lyrics, and other text is the folder to search. Artist and title
// pick the files inside that folder, so "Band" and "Song" must fit the names the tests write
// there.
Outcome look(std::string const& url, std::optional<std::string> folder = std::string(), std::string artist = "Band",
    std::string title = "Song")
{
    platform::linux_backend::PosixLocalFiles files;
    // Tags are read as the program reads them: by its reading mode in a child process.
    platform::linux_backend::ChildTagReader reader(CANTORA_EXECUTABLE);
    // Works through the reader, so the reader is declared first and outlives it. Both are new for
    // each call; the read-once test below keeps one SongTagReading across calls instead.
    lyrics::SongTagReading tags(reader);
    platform::linux_backend::UchardetCharsets charsets;
    auto answer = lyrics::find_local_lyrics(
        { files, &tags, &charsets }, { url, std::move(artist), std::move(title), std::move(folder) });
    Outcome out;
    for (auto& c : answer.candidates)
        out.candidates.push_back({ c.source, c.id, c.lyrics.kind, c.lyrics.text });
    for (auto& p : answer.problems) {
        // Gives texts such as "folder: the lyrics folder must be a full path", which the tests
        // compare whole or search for a part.
        out.problems.push_back(p.source + ": " + p.message);
        out.reasons.push_back(std::string(lyrics::to_string(p.reason)));
    }
    return out;
}

// Puts the problems into a failure message, one per line; an empty list gives an empty text.
std::string joined(std::vector<std::string> const& lines)
{
    std::string out;
    for (auto const& line : lines)
        out += line + "\n";
    return out;
}

} // namespace

// Each song must give exactly one candidate, even when it holds two kinds of lyrics. The kind
// follows from the content, not from the tag used: USLT or LYRICS text with time stamps counts as
// Synced, without them as Plain.
TEST(LocalLyricsFiles, SongFileTagsOfEveryKindGiveTheirLyrics)
{
    ScratchFolder dir;
    struct Case {
        char const* name;
        std::function<void(std::filesystem::path const&)> make;
        LyricsKind kind;
        // Compared as a prefix only, so later lines of the lyrics are not checked. SYLT times are
        // in milliseconds and come back as LRC stamps: 1000 gives "[00:01.00]".
        char const* first_line;
    };
    Case const cases[] = {
        { "sylt.mp3",
            [](auto const& p) {
                write_mp3(p);
                tag_mp3_sylt(p, { { 1000, "Ein" }, { 4500, "Zwei" } });
            },
            LyricsKind::Synced, "[00:01.00]Ein" },
        { "uslt-lrc.mp3",
            [](auto const& p) {
                write_mp3(p);
                tag_mp3_uslt(p, "[00:02.00]Uno\n[00:05.00]Dos\n");
            },
            LyricsKind::Synced, "[00:02.00]Uno" },
        { "uslt-plain.mp3",
            [](auto const& p) {
                write_mp3(p);
                tag_mp3_uslt(p, "Just words\nno times");
            },
            LyricsKind::Plain, "Just words" },
        { "both.mp3",
            [](auto const& p) {
                write_mp3(p);
                tag_mp3_uslt(p, "Plain words");
                // Timed lyrics win over plain ones in the same file: 3000 ms becomes
                // "[00:03.00]Timed", and "Plain words" must not show up as a second candidate.
                tag_mp3_sylt(p, { { 3000, "Timed" } });
            },
            LyricsKind::Synced, "[00:03.00]Timed" },
        { "lyrics.flac",
            [](auto const& p) {
                write_flac(p);
                tag_flac_comment(p, "LYRICS", "[00:01.50]Un\n[00:03.00]Deux\n");
            },
            LyricsKind::Synced, "[00:01.50]Un" },
        { "synced.flac",
            [](auto const& p) {
                write_flac(p);
                tag_flac_comment(p, "LYRICS", "Plain words");
                // The same preference for FLAC: the timed SYNCEDLYRICS comment is chosen although
                // LYRICS is there too.
                tag_flac_comment(p, "SYNCEDLYRICS", "[00:04.00]Quatre\n");
            },
            LyricsKind::Synced, "[00:04.00]Quatre" },
        { "plain.flac",
            [](auto const& p) {
                write_flac(p);
                tag_flac_comment(p, "LYRICS", "Une chanson");
            },
            LyricsKind::Plain, "Une chanson" },
    };
    for (auto const& c : cases) {
        auto path = dir / c.name;
        c.make(path);
        auto seen = look(file_url(path));
        // Must stop the test on failure, because the next lines index the first candidate. The
        // joined problems then tell why nothing was found.
        ASSERT_EQ(seen.candidates.size(), 1u) << c.name << "\n" << joined(seen.problems);
        EXPECT_EQ(seen.candidates[0].source, "file") << c.name;
        EXPECT_EQ(seen.candidates[0].id, "tags") << c.name;
        EXPECT_EQ(seen.candidates[0].kind, c.kind) << c.name;
        EXPECT_TRUE(seen.candidates[0].text.starts_with(c.first_line)) << c.name << ": " << seen.candidates[0].text;
        EXPECT_TRUE(seen.problems.empty()) << c.name << "\n" << joined(seen.problems);
    }
}

TEST(LocalLyricsFiles, TagsThenTheLrcBesideTheSongThenTheLyricsFolder)
{
    ScratchFolder dir;
    std::filesystem::create_directory(dir / "Music");
    std::filesystem::create_directory(dir / "lyrics");
    // The space and the non-ASCII letters have to survive the way from path to file URL and back,
    // both for the song and for the .lrc with the same stem.
    auto song = dir / "Music" / "Ünïcode Song.mp3";
    write_mp3(song);
    tag_mp3_sylt(song, { { 1000, "From the tags" } });
    write_file(dir / "Music" / "Ünïcode Song.lrc", "[00:01.00]Beside the song\n");
    // Upper case on purpose: look() asks for "Band" and "Song", so the match must ignore case,
    // while the id below still shows the name as it is on disk.
    write_file(dir / "lyrics" / "BAND - SONG.lrc", "[00:01.00]From the folder\n");

    auto seen = look(file_url(song), (dir / "lyrics").string());
    ASSERT_EQ(seen.candidates.size(), 3u) << joined(seen.problems);
    EXPECT_EQ(seen.candidates[0].id, "tags");
    EXPECT_EQ(seen.candidates[1].source, "file");
    EXPECT_EQ(seen.candidates[1].id, "lrc");
    EXPECT_EQ(seen.candidates[1].text, "[00:01.00]Beside the song\n");
    EXPECT_EQ(seen.candidates[2].source, "folder");
    EXPECT_EQ(seen.candidates[2].id, "BAND - SONG.lrc");

    // The osdlyrics pattern comes first; "/" in a name becomes "_"; Spotify tracks (no file) still use the folder.
    write_file(dir / "lyrics" / "band-song.lrc", "[00:01.00]Pattern\n");
    write_file(dir / "lyrics" / "AC_DC - Thunder.lrc", "[00:01.00]Slash\n");
    // An empty URL means there is no song file, which leaves only the folder. "BAND - SONG.lrc" is
    // still there and also fits, so the first place shows which pattern is tried first. If there
    // were no candidate, at(0) would throw and fail the test instead of reading past the end.
    EXPECT_EQ(look("", (dir / "lyrics").string()).candidates.at(0).id, "band-song.lrc");
    EXPECT_EQ(
        look("https://open.spotify.com/track/x", (dir / "lyrics").string(), "AC/DC", "Thunder").candidates.at(0).id,
        "AC_DC - Thunder.lrc");
    EXPECT_TRUE(look("", (dir / "lyrics").string(), "Nobody", "Nothing").candidates.empty());
}

TEST(LocalLyricsFiles, TheFolderDefaultsToDotLyricsInHomeWhenItExists)
{
    ScratchFolder home;
    // Copied into a string before setenv, since the pointer from getenv may no longer hold the old
    // value once the variable changes.
    auto saved = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    ::setenv("HOME", home.path().c_str(), 1);
    EXPECT_TRUE(look("", std::nullopt).problems.empty()); // no ~/.lyrics: nothing, and no complaint
    std::filesystem::create_directory(home / ".lyrics");
    write_file(home / ".lyrics" / "Band-Song.lrc", "[00:01.00]Home\n");
    EXPECT_EQ(look("", std::nullopt).candidates.at(0).text, "[00:01.00]Home\n");
    // No shell is involved here, so the lookup itself must replace "~" with HOME.
    EXPECT_EQ(look("", "~/.lyrics").candidates.at(0).text, "[00:01.00]Home\n");
    EXPECT_TRUE(look("", "").candidates.empty()); // the folder turned off
    EXPECT_EQ(look("", "relative/lyrics").problems.at(0), "folder: the lyrics folder must be a full path");
    // A folder that was named but is missing is reported, unlike the missing default folder above,
    // which stays silent.
    EXPECT_EQ(look("", (home / "missing").string()).problems.at(0),
        "folder: the lyrics folder cannot be read: the file does not exist");
    if (saved)
        ::setenv("HOME", saved->c_str(), 1);
}

// Each hostile file ends in a clear outcome: lyrics within the limits, or a problem that says why.
TEST(LocalLyricsFiles, HostileFilesEndInAClearOutcomeWithinTheLimits)
{
    ScratchFolder dir;
    struct Case {
        char const* what;
        std::function<std::filesystem::path(std::filesystem::path const&)> make; // answers the song's path
        // When empty, the lookup must give no candidate at all.
        std::optional<LyricsKind> found;                                         // tags or .lrc found
        // When null, nothing is asserted about problems: the case only requires the expected
        // candidates, and the lookup may or may not report something.
        char const* problem;                                                     // part of the problem text
        char const* reason;                                                      // its kind, as the document words it
    };
    Case const cases[] = {
        { "a 50 MB tag that also holds lyrics",
            [](auto const& d) {
                auto p = d / "big-picture.mp3";
                write_mp3(p);
                // 50u << 20 is 52,428,800 bytes. The size of the tag alone must not cost the song
                // its lyrics, as only the lyrics text has to fit the limit.
                tag_mp3_picture(p, 50u << 20);
                tag_mp3_uslt(p, "[00:01.00]Still found\n");
                return p;
            },
            LyricsKind::Synced, nullptr, nullptr },
        { "50 MB of lyrics in USLT",
            [](auto const& d) {
                auto p = d / "big-lyrics.mp3";
                write_mp3(p);
                tag_mp3_uslt(p, "[00:01.00]" + std::string(50u << 20, 'a'));
                return p;
            },
            std::nullopt, "larger than 256 KiB", "tooLong" },
        { "a SYLT frame of a million entries",
            [](auto const& d) {
                auto p = d / "million.mp3";
                write_mp3(p);
                SyltEntries entries;
                // The times run from 0 to 999,999 ms with one letter each, so it is the number of
                // entries that is far out of range, not any single text.
                for (std::uint32_t i = 0; i < 1'000'000; ++i)
                    entries.push_back({ i, "a" });
                tag_mp3_sylt(p, entries);
                return p;
            },
            std::nullopt, "entries", "tooLong" },
        { "broken ID3v2 frames",
            [](auto const& d) {
                auto p = d / "broken.mp3";
                // The tag size is stored with 7 bits per byte, so 00 00 02 00 means 2 * 128 = 256.
                // The explicit length of 10 is needed because the literal contains zero bytes, at
                // which the string would otherwise end.
                std::string tag("ID3\x04\x00\x00\x00\x00\x02\x00", 10); // 256 bytes of frames follow
                // 10 header bytes and 246 filler bytes make up the 256 announced above. The
                // frame's own size field, 00 00 0F FF, claims far more than the 246 bytes left in
                // the tag.
                std::string frames = std::string("SYLT\x00\x00\x0F\xFF\x00\x00", 10) + std::string(246, '\xFF');
                write_file(p, tag + frames);
                // Append mode keeps the tag just written and puts 417 * 4 = 1668 zero bytes after
                // it.
                std::ofstream(p, std::ios::app | std::ios::binary) << std::string(417 * 4, '\0');
                return p;
            },
            std::nullopt, nullptr, nullptr },
        { "random bytes named .mp3",
            [](auto const& d) {
                auto p = d / "noise.mp3";
                std::string noise;
                for (int i = 0; i < 100000; ++i)
                    noise += char((i * 7919) % 251);
                write_file(p, noise);
                return p;
            },
            std::nullopt, nullptr, nullptr },
        { "a FIFO where the song should be",
            [](auto const& d) {
                // Nothing ever writes to this FIFO, and a plain blocking open for reading would
                // wait forever. The lookup has to refuse it by its file type.
                auto p = d / "fifo.mp3";
                ::mkfifo(p.c_str(), 0600);
                return p;
            },
            std::nullopt, "fifo.mp3: not a regular file", "notRegular" },
        { "a symbolic link loop",
            [](auto const& d) {
                auto p = d / "loop.mp3";
                // A symbolic link may point at a name that does not exist yet, so the first link
                // can be made before its target; the second one closes the loop.
                std::filesystem::create_symlink(d / "loop2.mp3", p);
                std::filesystem::create_symlink(p, d / "loop2.mp3");
                return p;
            },
            std::nullopt, "loop.mp3: too many symbolic links", "linkLoop" },
        { "a folder where the song should be",
            [](auto const& d) {
                auto p = d / "folder.mp3";
                std::filesystem::create_directory(p);
                return p;
            },
            std::nullopt, "folder.mp3: a folder, not a file", "notRegular" },
        { "a device behind a symbolic link",
            [](auto const& d) {
                auto p = d / "null.mp3";
                // /dev/zero never reaches an end, so reading it until end of file would not stop.
                // The type of the link's target decides, not that of the link.
                std::filesystem::create_symlink("/dev/zero", p);
                return p;
            },
            std::nullopt, "null.mp3: not a regular file", "notRegular" },
        { "a FIFO where the .lrc should be",
            [](auto const& d) {
                auto p = d / "fifo-lrc.mp3";
                // The song has no lyrics tags, so the single problem expected here can only come
                // from the .lrc.
                write_mp3(p);
                ::mkfifo((d / "fifo-lrc.lrc").c_str(), 0600);
                return p;
            },
            std::nullopt, "fifo-lrc.lrc: not a regular file", "notRegular" },
        { "an .lrc above the size limit",
            [](auto const& d) {
                auto p = d / "huge-lrc.mp3";
                write_mp3(p);
                // The time stamp is 10 bytes long, so the file is just 10 bytes above the limit.
                write_file(d / "huge-lrc.lrc", "[00:01.00]" + std::string(lyrics::kMaxLyricsBytes, 'a'));
                return p;
            },
            std::nullopt, "huge-lrc.lrc: the file is larger than 256 KiB", "tooLong" },
        { "an .lrc above the line limit",
            [](auto const& d) {
                auto p = d / "long-lrc.mp3";
                write_mp3(p);
                // Blank lines count as well: with the limit of 2000 this makes 2005 newlines
                // before the only lyric. The file stays small in bytes, so the line limit is what
                // rejects it.
                write_file(d / "long-lrc.lrc", std::string(lyrics::kMaxLyricsLines + 5, '\n') + "[00:01.00]a\n");
                return p;
            },
            std::nullopt, "long-lrc.lrc: the lyrics have more than 2000 lines", "tooLong" },
    };
    for (auto const& c : cases) {
        // All cases share one folder, so each needs its own file stem; otherwise the .lrc of one
        // case would be found beside the song of another.
        auto path = c.make(dir.path());
        auto seen = look(file_url(path));
        if (c.found) {
            ASSERT_EQ(seen.candidates.size(), 1u) << c.what << "\n" << joined(seen.problems);
            EXPECT_EQ(seen.candidates[0].kind, *c.found) << c.what;
            EXPECT_LE(seen.candidates[0].text.size(), lyrics::kMaxLyricsBytes) << c.what;
        } else {
            EXPECT_TRUE(seen.candidates.empty()) << c.what;
        }
        if (c.problem) {
            // Exactly one problem is required before index 0 is used below, for the text as well
            // as for the reason.
            ASSERT_EQ(seen.problems.size(), 1u) << c.what << "\n" << joined(seen.problems);
            EXPECT_NE(seen.problems[0].find(c.problem), std::string::npos) << c.what << ": " << seen.problems[0];
            EXPECT_EQ(seen.reasons[0], c.reason) << c.what;
        }
    }
}

TEST(LocalLyricsFiles, AHostileLyricsFolderEntryIsSkippedWithItsReason)
{
    ScratchFolder dir;
    ::mkfifo((dir / "Band-Song.lrc").c_str(), 0600);
    // "Band-Song.lrc" belongs to a pattern tried earlier, so the lookup meets the FIFO first. It
    // must go on to the next pattern rather than give up on the folder.
    write_file(dir / "Band - Song.lrc", "[00:01.00]Second pattern\n");
    auto seen = look("", dir.path().string());
    ASSERT_EQ(seen.candidates.size(), 1u);
    EXPECT_EQ(seen.candidates[0].id, "Band - Song.lrc");
    EXPECT_EQ(seen.problems, (std::vector<std::string> { "folder: Band-Song.lrc: not a regular file" }));
}

namespace {

// The program's reader, counting how often it runs.
class CountingReader final : public platform::SongTagReader {
public:
    std::expected<std::string, platform::ReaderFailure> read(
        platform::ReadOnlyFile& file, std::string const& name) override
    {
        // Counted before the child is started, so a reading that crashes or runs out of time
        // counts too.
        ++readings;
        return m_child.read(file, name);
    }
    int readings { 0 };

private:
    platform::linux_backend::ChildTagReader m_child { CANTORA_EXECUTABLE };
};

// Sets the delay, in milliseconds, for readers started while this object lives. The destructor
// clears it even when an ASSERT leaves the test early, so later tests run without it. Do not nest
// two of these: the end of the inner one would remove the outer one's delay.
struct DelayedReader {
    explicit DelayedReader(char const* ms) { ::setenv(platform::linux_backend::kReaderDelayVariable, ms, 1); }
    ~DelayedReader() { ::unsetenv(platform::linux_backend::kReaderDelayVariable); }
};

} // namespace

// A song file whose reading crashes its reader, or never ends, costs at most the time limit: it is an unreadable
// file, the .lrc beside it is still read, and the same file is not read again until it changes.
TEST(LocalLyricsFiles, ASongThatBreaksItsReaderIsAnUnreadableFileReadOnceUntilItChanges)
{
    ScratchFolder dir;
    struct Case {
        char const* what;
        char const* name;
        std::function<void(std::filesystem::path const&)> make;
        char const* reader_delay_ms; // null: the reader runs at once
    };
    Case const cases[] = {
        { "chapter frames nested 30,000 deep", "chapters.mp3",
            [](auto const& p) { write_nested_chapters_mp3(p, 30'000); }, nullptr },
        { "a moov box nested 100,000 deep", "boxes.m4a", [](auto const& p) { write_nested_moov_mp4(p, 100'000); },
            nullptr },
        { "a reader that hangs", "hangs.mp3",
            [](auto const& p) {
                write_mp3(p);
                // Valid lyrics that would give a "tags" candidate if the reading ever finished, so
                // finding only "lrc" shows that it was cut off.
                tag_mp3_sylt(p, { { 1000, "Never read" } });
            },
            "60000" },
    };
    for (auto const& c : cases) {
        auto song = dir / c.name;
        c.make(song);
        // A copy, because replace_extension changes the path in place and the song's own path is
        // still needed.
        auto lrc = song;
        write_file(lrc.replace_extension(".lrc"), "[00:01.00]Beside the song\n");
        // Lives for one turn of the loop, so the delay of one case does not reach the next.
        std::optional<DelayedReader> delayed;
        if (c.reader_delay_ms)
            delayed.emplace(c.reader_delay_ms);

        platform::linux_backend::PosixLocalFiles files;
        CountingReader reader;
        lyrics::SongTagReading tags(reader);
        // Both calls go through the same tags object, which is what lets the second one answer
        // from memory. The empty folder keeps the lyrics folder out, leaving the tags and the
        // .lrc.
        auto look_once = [&] {
            return lyrics::find_local_lyrics({ files, &tags }, { file_url(song), "Band", "Song", "" });
        };
        auto started = std::chrono::steady_clock::now();
        auto answer = look_once();
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, std::chrono::seconds(10)) << c.what; // the limit is 2 s; far above it is a runaway
        ASSERT_EQ(answer.candidates.size(), 1u) << c.what;
        EXPECT_EQ(answer.candidates[0].id, "lrc") << c.what;
        ASSERT_EQ(answer.problems.size(), 1u) << c.what;
        EXPECT_EQ(answer.problems[0].reason, lyrics::ProblemReason::Unreadable)
            << c.what << ": " << answer.problems[0].message;
        EXPECT_EQ(answer.problems[0].name, c.name) << c.what;
        EXPECT_EQ(reader.readings, 1) << c.what;

        // Known now: answered without a reading.
        auto again = look_once();
        ASSERT_EQ(again.problems.size(), 1u) << c.what;
        // The remembered failure is reported again with the same text, so a user sees the same
        // problem on each lookup.
        EXPECT_EQ(again.problems[0].message, answer.problems[0].message) << c.what;
        EXPECT_EQ(reader.readings, 1) << c.what;

        // A changed file is read again.
        std::filesystem::last_write_time(song, std::filesystem::last_write_time(song) + std::chrono::seconds(5));
        // The answer is not needed, only the count: one reading for the first lookup, none for the
        // second and one for this.
        look_once();
        EXPECT_EQ(reader.readings, 2) << c.what;
    }
}

namespace {

// Turns UTF-8 text into the bytes of another charset. No byte order mark comes with "UTF-16LE" or
// "UTF-16BE", so the cases put it in front themselves.
std::string in_charset(std::string const& utf8, char const* charset)
{
    iconv_t converter = iconv_open(charset, "UTF-8");
    std::string out(utf8.size() * 4, '\0');
    // iconv takes a non-const pointer although it does not change the input text.
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char* to = out.data();
    std::size_t to_left = out.size();
    EXPECT_NE(iconv(converter, &in, &in_left, &to, &to_left), std::size_t(-1)) << charset;
    iconv_close(converter);
    // iconv lowers to_left by what it writes, so the difference is the length of the result.
    // "[00:01.00]はい\n" is 17 bytes in UTF-8, giving a buffer of 68; UTF-16 needs 26 bytes, 42 are
    // left, and 68 - 42 = 26.
    out.resize(out.size() - to_left);
    return out;
}

} // namespace

// Lyrics files arrive in UTF-16 (with a mark, either byte order), Latin-1 and Shift_JIS as well as UTF-8.
TEST(LocalLyricsFiles, LyricsFilesInOtherEncodingsReadAsTheirText)
{
    ScratchFolder dir;
    // Shift_JIS carries no mark, so the charset has to be guessed from the bytes; several lines of
    // real text give the detector something to go by.
    std::string const japanese = "[00:01.00]夢の続きを見ていた\n[00:05.00]焼きたてのパンに君の名前を書いた\n"
                                 "[00:09.00]目覚ましが鳴ってもまだ夢の中\n[00:13.00]窓の外は雨が降っている\n";
    struct Case {
        char const* what;
        std::string bytes;
        std::string text;
    };
    Case const cases[] = {
        { "UTF-16, little end first", "\xFF\xFE" + in_charset("[00:01.00]はい\n", "UTF-16LE"), "[00:01.00]はい\n" },
        { "UTF-16, big end first", "\xFE\xFF" + in_charset("[00:01.00]はい\n", "UTF-16BE"), "[00:01.00]はい\n" },
        { "Latin-1", "[00:01.00]Caf\xE9 cr\xE8me\n", "[00:01.00]Café crème\n" },
        { "Shift_JIS", in_charset(japanese, "SHIFT_JIS"), japanese },
    };
    for (auto const& c : cases) {
        auto song = dir / "Song.mp3";
        write_mp3(song);
        write_file(dir / "Song.lrc", c.bytes);
        auto seen = look(file_url(song));
        ASSERT_EQ(seen.candidates.size(), 1u) << c.what << "\n" << joined(seen.problems);
        // The whole text is compared, so a byte order mark left at the front would fail here.
        EXPECT_EQ(seen.candidates[0].text, c.text) << c.what;
        EXPECT_EQ(seen.candidates[0].kind, LyricsKind::Synced) << c.what;
        // The lyrics folder reads them the same way.
        std::filesystem::create_directories(dir / "lyrics");
        write_file(dir / "lyrics" / "Band - Song.lrc", c.bytes);
        auto folder = look("", (dir / "lyrics").string());
        ASSERT_EQ(folder.candidates.size(), 1u) << c.what;
        EXPECT_EQ(folder.candidates[0].text, c.text) << c.what;
    }
}

// A SYLT frame whose entries have no texts (their texts run unterminated to the frame's end) gives no lyrics, so
// it no longer outranks the .lrc beside the song.
TEST(LocalLyricsFiles, TimedEntriesWithoutTextsAreNoCandidate)
{
    ScratchFolder dir;
    auto song = dir / "Empty.mp3";
    write_mp3(song);
    SyltEntries entries;
    for (int i = 0; i < 1364; ++i)
        entries.push_back({ 0xFFFFFFFFu, "" });
    tag_mp3_sylt(song, entries);
    write_file(dir / "Empty.lrc", "[00:01.00]The file beside it\n");
    auto seen = look(file_url(song));
    ASSERT_EQ(seen.candidates.size(), 1u) << joined(seen.problems);
    EXPECT_EQ(seen.candidates[0].id, "lrc");
    // A frame without texts is not an error either: it is passed over without a problem.
    EXPECT_TRUE(seen.problems.empty()) << joined(seen.problems);
}

namespace {

// The reading-mode child of this process, once it runs; 0 when none came within a while.
pid_t reader_child()
{
    // Waits 10 ms between scans, so it gives up after at least 500 * 10 ms = 5 s.
    for (int attempt = 0; attempt < 500; ++attempt) {
        for (auto const& entry : std::filesystem::directory_iterator("/proc")) {
            auto name = entry.path().filename().string();
            // Only the all-digit names in /proc are processes.
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // The command name stands in brackets and may itself contain spaces or brackets, so
            // the fields are counted from the last one. In "12 (a b) S 7" the text after it is "S
            // 7": state S, parent 7.
            auto close = line.rfind(')');
            // A process can end between the listing and this read; its line is then empty and it
            // is skipped.
            if (close == std::string::npos)
                continue;
            std::istringstream rest(line.substr(close + 2));
            char state;
            pid_t parent = 0;
            rest >> state >> parent;
            std::ifstream cmdline(entry.path() / "cmdline");
            std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
            // The parent alone is not enough: between fork and exec a child still shows this
            // test's own command line. Waiting for the argument means the reading mode has really
            // been started.
            if (parent == ::getpid() && args.contains("--read-song-tags"))
                return pid_t(std::stoi(name));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

// Reads one value from the process's status file: for "Seccomp" the line "Seccomp:\t2" gives "2".
// The colon is part of the comparison, so a longer field name with the same start does not match.
// Gives an empty text if the process is gone or has no such field.
std::string status_field(pid_t pid, std::string const& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field + ":"))
            return line.substr(line.find_first_not_of(" \t", field.size() + 1));
    return "";
}

} // namespace

// The reader holds only its song (as descriptor 3, with /dev/null and its answer pipe), cannot open sockets, runs
// in a network namespace of its own and under its limits, and its environment is the test hook alone.
TEST(LocalLyricsFiles, TheReaderRunsWithOnlyItsFileNoNetworkAndItsLimits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the reader is not dumpable, so only root may look into its /proc entries";
    ScratchFolder dir;
    auto song = dir / "Watched.mp3";
    write_mp3(song);
    // Keeps the child alive while its /proc entries are examined; without the delay it could
    // finish before the first look.
    DelayedReader delayed("60000");
    platform::linux_backend::PosixLocalFiles files;
    platform::linux_backend::ChildTagReader reader(CANTORA_EXECUTABLE);
    auto opened = files.open_regular(song.string());
    ASSERT_TRUE(opened);
    // read() returns only when the child is done, so it needs a thread of its own. The thread uses
    // the reader and the opened file by reference, so it must be joined before they go out of
    // scope.
    std::thread reading([&] { (void)reader.read(**opened, "Watched.mp3"); });
    pid_t child = reader_child();
    if (child == 0) {
        // FAIL returns from the test, and destroying a thread that was not joined ends the whole
        // program. For the same reason the checks from here to the final join use EXPECT, not
        // ASSERT.
        reading.join();
        FAIL() << "no reader process";
    }
    auto proc = std::filesystem::path("/proc") / std::to_string(child);

    // The reading mode gives up sockets as it starts, before it reads (or sleeps).
    bool filtered = false;
    for (int attempt = 0; attempt < 500 && !filtered; ++attempt) {
        // Mode 2 means that a filter is active. The child can be found before it has installed it,
        // hence the repeated look, with pauses adding up to 2.5 s at most.
        filtered = status_field(child, "Seccomp") == "2";
        if (!filtered)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(filtered) << "no seccomp filter";
    std::vector<std::string> open_files;
    for (auto const& fd : std::filesystem::directory_iterator(proc / "fd"))
        open_files.push_back(fd.path().filename().string() + " " + std::filesystem::read_symlink(fd.path()).string());
    // Directory order is not fixed. Sorting as text is enough, since the expected descriptors 0 to
    // 3 have one digit each.
    std::sort(open_files.begin(), open_files.end());
    EXPECT_EQ(open_files.size(), 4u);
    if (open_files.size() == 4) {
        EXPECT_EQ(open_files[0], "0 /dev/null");
        EXPECT_TRUE(open_files[1].starts_with("1 pipe:")) << open_files[1];
        EXPECT_EQ(open_files[2], "2 /dev/null");
        EXPECT_EQ(open_files[3], "3 " + song.string());
    }

    EXPECT_EQ(status_field(child, "NoNewPrivs"), "1");
    // The link text names the namespace with its number, so different texts mean different network
    // namespaces.
    EXPECT_NE(std::filesystem::read_symlink(proc / "ns" / "net"), std::filesystem::read_symlink("/proc/self/ns/net"));
    std::ifstream limits_file(proc / "limits");
    std::string limits((std::istreambuf_iterator<char>(limits_file)), std::istreambuf_iterator<char>());
    // The two columns are the soft and the hard limit: 2 s of processor time for the first, 3 s
    // for the second.
    EXPECT_TRUE(std::regex_search(limits, std::regex(R"(Max cpu time\s+2\s+3\s+seconds)"))) << limits;
    // 1073741824 bytes is 1 GiB.
    EXPECT_TRUE(std::regex_search(limits, std::regex(R"(Max address space\s+1073741824\s+1073741824)"))) << limits;
    // With a limit of zero the reader cannot make any file grow; its answer goes through a pipe,
    // to which this limit does not apply.
    EXPECT_TRUE(std::regex_search(limits, std::regex(R"(Max file size\s+0\s+0)"))) << limits;
    EXPECT_TRUE(std::regex_search(limits, std::regex(R"(Max core file size\s+0\s+0)"))) << limits;
    std::ifstream environ_file(proc / "environ");
    std::string environment((std::istreambuf_iterator<char>(environ_file)), std::istreambuf_iterator<char>());
    // Each entry in environ ends with a zero byte, so equality with this one entry proves that no
    // other variable was passed on.
    EXPECT_EQ(environment, std::string(platform::linux_backend::kReaderDelayVariable) + "=60000" + '\0');
    reading.join(); // the time limit ends it
}
