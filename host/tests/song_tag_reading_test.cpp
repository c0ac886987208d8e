/*
 * Checks the two halves of reading a song's tags: the text form of an answer, and the memory of
 * files that could not be read. The first test feeds raw bytes to decode_tag_answer() and sends
 * answers through encode_tag_answer() and back. The second puts a scripted reader behind
 * SongTagReading and tells from the number of names it recorded whether an answer came from the
 * reader or from memory. Its steps share one SongTagReading, so failures remembered early are
 * still there later.
 */
#include "lyrics/local_lyrics.h"
#include "lyrics/lrc_text.h"
#include "lyrics/song_tag_reading.h"
#include "lyrics/tag_answer.h"
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::lyrics;
using platform::ReaderFailure;

namespace {

// Carries only a size and a change time, the two values the tests vary to make another version of
// a file. read_at() reports zero bytes, which is enough because ScriptedReader never looks at the
// file.
class FakeFile final : public platform::ReadOnlyFile {
public:
    FakeFile(std::uint64_t size, std::int64_t modified)
        : m_size(size)
        , m_modified(modified)
    {
    }
    std::uint64_t size() const override { return m_size; }
    std::int64_t modified_ns() const override { return m_modified; }
    std::expected<std::size_t, std::string> read_at(std::uint64_t, std::span<char>) override { return 0; }

private:
    std::uint64_t m_size;
    std::int64_t m_modified;
};

// Gives the same answer to every call until the test assigns another to next. Each call adds one
// name, so names.size() is the number of times the reader was really asked.
class ScriptedReader final : public platform::SongTagReader {
public:
    std::expected<std::string, ReaderFailure> read(platform::ReadOnlyFile&, std::string const& name) override
    {
        names.push_back(name);
        return next;
    }
    std::expected<std::string, ReaderFailure> next { std::string("none\n") };
    std::vector<std::string> names;
};

} // namespace

TEST(SongTagReading, TheReadersAnswerIsCheckedAgainAsOutsideInput)
{
    struct Case {
        std::string bytes;
        std::optional<LyricsKind> kind; // lyrics found
        char const* error;              // part of the problem text; null: none
    };
    // The first line of the bytes names the sort of answer and the rest is its text. In the
    // oversized case the time stamp adds 10 bytes to kMaxLyricsBytes, so the text is just over the
    // limit.
    Case const cases[] = {
        { "none\n", std::nullopt, nullptr },
        { "synced\n[00:01.00]One\n", LyricsKind::Synced, nullptr },
        { "plain\nJust words", LyricsKind::Plain, nullptr },
        // The kind follows the text, whatever the reader said.
        { "plain\n[00:01.00]Timed after all\n", LyricsKind::Synced, nullptr },
        { "problem\nthe song's tags are too large to read", std::nullopt, "too large" },
        { "problem\n", std::nullopt, "cannot be read" },
        { "synced\n", std::nullopt, "empty" },
        { "synced\n[00:01.00]" + std::string(kMaxLyricsBytes, 'a'), std::nullopt, "KiB" },
        { "", std::nullopt, "cannot be understood" },
        { "lyrics\nsomething", std::nullopt, "cannot be understood" },
    };
    for (auto const& c : cases) {
        auto answer = decode_tag_answer(c.bytes);
        if (c.error) {
            // Only the first 40 bytes are printed, which keeps the oversized case from flooding
            // the test output.
            ASSERT_FALSE(answer) << c.bytes.substr(0, 40);
            EXPECT_NE(answer.error().find(c.error), std::string::npos) << answer.error();
        } else {
            ASSERT_TRUE(answer) << c.bytes.substr(0, 40) << ": " << answer.error();
            // Two levels are checked: the outer value says the bytes were understood, the inner
            // one whether there are lyrics. "none" is therefore a success that holds nothing, not
            // an error.
            EXPECT_EQ(answer->has_value(), c.kind.has_value()) << c.bytes;
            if (c.kind && *answer) {
                EXPECT_EQ((*answer)->kind, *c.kind) << c.bytes;
            }
        }
    }
    // A problem text from the reader is made valid and short.
    auto long_problem = decode_tag_answer("problem\n" + std::string(10'000, '\xFF'));
    // The byte 0xFF never occurs in valid UTF-8, and 10,000 of them are far beyond the 300 bytes
    // allowed below.
    ASSERT_FALSE(long_problem);
    EXPECT_LE(long_problem.error().size(), 300u);
    // What the reading mode writes reads back as the same answer.
    for (TagAnswer const& answer :
        { TagAnswer(std::optional<FoundLyrics>()), TagAnswer(FoundLyrics { LyricsKind::Synced, "[00:02.00]Two\n" }),
            TagAnswer(FoundLyrics { LyricsKind::Plain, "Words" }), TagAnswer(std::unexpected(std::string("why"))) }) {
        // For the problem answer only the failure itself is compared, not its text; kind and text
        // are compared where lyrics exist.
        auto back = decode_tag_answer(encode_tag_answer(answer));
        ASSERT_EQ(back.has_value(), answer.has_value());
        if (answer && *answer) {
            EXPECT_EQ((*back)->text, (*answer)->text);
            EXPECT_EQ((*back)->kind, (*answer)->kind);
        }
    }
}

TEST(SongTagReading, AReaderThatFailsIsAnUnreadableFileRememberedUntilTheFileChanges)
{
    ScriptedReader reader;
    SongTagReading tags(reader);
    FakeFile file(1000, 7);
    for (auto failure : { ReaderFailure::Crashed, ReaderFailure::TimedOut, ReaderFailure::OverLimit }) {
        // The number of the failure goes into the path, so each kind starts with a path that has
        // no remembered failure.
        auto path = "/music/" + std::to_string(int(failure)) + ".mp3";
        reader.next = std::unexpected(failure);
        auto first = tags.read(file, path, "song.mp3");
        ASSERT_FALSE(first);
        EXPECT_EQ(reason_of(first.error()), ProblemReason::Unreadable) << first.error();
        auto readings = reader.names.size();
        // The reader would now succeed, so a second failure with the same text can only come from
        // memory; the unchanged count of names confirms it.
        reader.next = std::string("synced\n[00:01.00]Now readable\n");
        auto second = tags.read(file, path, "song.mp3");
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), first.error());
        EXPECT_EQ(reader.names.size(), readings) << "read again";
        // Another size or change time is another version of the file.
        FakeFile changed(1000, 8);
        EXPECT_TRUE(tags.read(changed, path, "song.mp3"));
        // Each variant differs from the remembered file (1000, 7) in one value only: the change
        // time in one, the size in the other. Both must reach the reader, hence the two extra
        // readings.
        FakeFile grown(1001, 7);
        EXPECT_TRUE(tags.read(grown, path, "song.mp3"));
        EXPECT_EQ(reader.names.size(), readings + 2);
    }
    EXPECT_EQ(reader.names.front(), "song.mp3");

    // A reader that could not start says nothing about the file.
    reader.next = std::unexpected(ReaderFailure::NotStarted);
    // The same file and path are asked for twice. The second call can succeed only if the first
    // failure was not remembered.
    EXPECT_FALSE(tags.read(file, "/music/b.mp3", "b.mp3"));
    reader.next = std::string("none\n");
    EXPECT_TRUE(tags.read(file, "/music/b.mp3", "b.mp3"));

    // The memory is bounded: the oldest failures are forgotten first.
    reader.next = std::unexpected(ReaderFailure::Crashed);
    // The <= makes one path more than the memory holds, which pushes out "/many/0".
    for (std::size_t i = 0; i <= kMaxRememberedFailures; ++i)
        (void)tags.read(file, "/many/" + std::to_string(i), "x.mp3");
    // Of the next two calls, the one for "/many/0" must ask the reader again and the one for the
    // newest path must not, so the count rises by exactly one.
    auto before = reader.names.size();
    (void)tags.read(file, "/many/0", "x.mp3");
    (void)tags.read(file, "/many/" + std::to_string(kMaxRememberedFailures), "x.mp3");
    EXPECT_EQ(reader.names.size(), before + 1);
}
