// The reader against many sessions at once: one deadline per reading, and texts cut before they travel.
#include "fakes/fake_media_sessions.h"
#include "fakes/test_pool.h"
#include "now_playing/reader.h"
#include "platform/media_text.h"
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace cantora::now_playing;
using namespace cantora::fakes;
using cantora::platform::kMediaTextLimit;

namespace {

// Holds every read that passes it until opened; shared, so reads given up on can still finish later.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened_changed;
    bool opened { false };

    // Checks the flag before sleeping, so a read that arrives after the gate was opened goes
    // straight through.
    void wait()
    {
        std::unique_lock lock(mutex);
        // The guard only ends a broken test; it is not a speed limit.
        opened_changed.wait_for(lock, std::chrono::seconds(30), [this] { return opened; });
    }
    void open()
    {
        std::lock_guard lock(mutex);
        opened = true;
        opened_changed.notify_all();
    }
};

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per code
// point: the three bytes of "歌" count once. The text must be valid UTF-8 for this to hold.
std::size_t code_points(std::string const& text)
{
    std::size_t count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

TEST(ReaderDeadline, FiftyPlayersThatNeverAnswerDoNotHoldTheReadingOrTheOthers)
{
    FakeMediaSessions sessions;
    TestPool pool;
    auto gate = std::make_shared<Gate>();
    sessions.add("spotify", "Before", cantora::platform::PlaybackStatus::Paused);
    // Each hook holds its own share of the gate, so a read that outlasts the test body still has a
    // gate to wait on.
    for (int i = 0; i < 50; ++i)
        sessions.add("spotify", "Hung " + std::to_string(i))->on_read = [gate] { gate->wait(); };
    sessions.add("iTunes", "After", cantora::platform::PlaybackStatus::Playing);

    // Read one after the other, this would never end while the gate is shut.
    auto tracks = read_candidates(sessions, pool.spawn(), std::chrono::milliseconds(200));
    // Opened only after the reading returned, which proves that the deadline ended it. Without
    // this the abandoned reads would stay blocked until the guard runs out.
    gate->open();

    // The reads that missed the deadline are dropped, and the sessions listed before and after
    // them both survive.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].title, "Before");
    EXPECT_EQ(tracks[1].title, "After");
    EXPECT_TRUE(tracks[1].playing);
}

TEST(ReaderDeadline, TracksKeepTheSessionOrderWhateverOrderTheyAnswerIn)
{
    FakeMediaSessions sessions;
    TestPool pool;
    auto gate = std::make_shared<Gate>();
    // The first read can finish only once the second has opened the gate, so the answers come in
    // reverse order. It also needs both reads to run at the same time: one after the other, the
    // first would sit out the whole guard.
    sessions.add("spotify", "First")->on_read = [gate] { gate->wait(); };
    sessions.add("spotify", "Second")->on_read = [gate] { gate->open(); };
    auto tracks = read_candidates(sessions, pool.spawn());
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].title, "First");
    EXPECT_EQ(tracks[1].title, "Second");
}

TEST(ReaderDeadline, HugeTextsAreCutToTheLimitOnCodePointBoundaries)
{
    FakeMediaSessions sessions;
    TestPool pool;
    std::string huge;
    for (int i = 0; i < 200'000; ++i)
        huge += "歌"; // three bytes each
    auto session = sessions.add("spotify", huge);
    session->properties->artist = std::string(5'000'000, 'a');
    // The single-byte "x" shifts the three-byte characters, so a cut made at the title's byte
    // count would split one of them.
    session->properties->album = "x" + huge;

    auto tracks = read_candidates(sessions, pool.spawn());
    ASSERT_EQ(tracks.size(), 1u);
    auto const& track = tracks[0];
    EXPECT_EQ(code_points(track.title), kMediaTextLimit);
    // The limit counts code points, not bytes, so a text of three-byte characters may take three
    // times as many bytes.
    EXPECT_EQ(track.title.size(), kMediaTextLimit * 3);
    EXPECT_EQ(track.artist, std::string(kMediaTextLimit, 'a'));
    EXPECT_EQ(code_points(track.album), kMediaTextLimit);
    EXPECT_TRUE(track.album.starts_with("x歌"));
    // The id is joined from the texts after cutting, with two one-byte separators, so it stays
    // bounded too.
    EXPECT_EQ(track.track_id.size(), track.title.size() + track.artist.size() + track.album.size() + 2);
}

TEST(MediaText, CutKeepsWholeCodePoints)
{
    using cantora::platform::cut_text;
    struct Case {
        std::string text;
        std::size_t limit;
        std::string cut;
    };
    // The mixed text has code points of 1, 2, 3, 4 and 1 bytes. A limit of 4 keeps the first 10
    // bytes and a limit of 3 keeps 6. A limit of 0 gives an empty text.
    Case const cases[] = {
        { "", 3, "" },
        { "abc", 3, "abc" },
        { "abcd", 3, "abc" },
        { "aé歌𝄞b", 4, "aé歌𝄞" },
        { "aé歌𝄞b", 3, "aé歌" },
        { "歌歌", 1, "歌" },
        { "abc", 0, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(cut_text(c.text, c.limit), c.cut) << c.text << " " << c.limit;
}
