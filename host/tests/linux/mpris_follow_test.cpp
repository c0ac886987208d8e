// Following players on a real bus of the test's own: signals wake the poller, a reading asks each player
// once, a hung player is remembered, and the session order is stable.
#include "fakes/test_pool.h"
#include "linux/mpris_test_support.h"
#include "now_playing/reader.h"
#include "platform/linux/mpris_media_sessions.h"
#include "platform/linux/mpris_session.h"
#include "platform/media_text.h"
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;
using namespace cantora::now_playing;
using namespace cantora::linux_tests;
using cantora::fakes::program_pool;
using cantora::platform::linux_backend::MprisMediaSessions;
using cantora::platform::linux_backend::MprisSession;

namespace {

// Starts scripted players on a private bus, changes them with lines of text and looks at what one
// long-lived `MprisMediaSessions` makes of it. Readings go through `read_candidates`, the bare
// order through `list_sessions`, and the player's own log, emptied by `take_reads`, tells which
// reads reached it. What the backend remembers between readings, such as a hung player or who
// played last, is part of what is tested, so the order of readings and sends within a test
// matters. Signals arrive in their own time, hence the polling with `eventually` after a change.
constexpr char const* kGetAllPlayer = "read GetAll org.mpris.MediaPlayer2.Player";

// Repeats `probe` until it holds; the guard only ends a broken test, it is not a speed limit.
template <typename Probe> bool eventually(Probe probe)
{
    // 3000 rounds of 5 ms are at least 15 s of sleep, plus the time the probe itself takes.
    for (int i = 0; i < 3000; ++i) {
        if (probe())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Keeps the reader's order. A player that could not be read is simply absent, which is how the
// tests below notice a hung one.
std::vector<std::string> titles(MprisMediaSessions& sessions)
{
    std::vector<std::string> out;
    for (auto const& track : read_candidates(sessions, program_pool()))
        out.push_back(track.title);
    return out;
}

// Lists without reading tracks. A failed listing gives the same empty result as a bus without
// players, and the cast to a reference throws if a session is of another type.
std::vector<std::string> listing_order(MprisMediaSessions& sessions)
{
    std::vector<std::string> out;
    auto listing = list_sessions(sessions, program_pool());
    if (listing) {
        for (auto const& entry : *listing)
            out.push_back(dynamic_cast<MprisSession&>(*entry.session).bus_name());
    }
    return out;
}

// `bus` stands before `sessions` because the address is needed to construct it; destruction runs
// the other way, so the backend is gone before its bus.
struct FollowTest : ::testing::Test {
    PrivateBus bus;
    MprisMediaSessions sessions { bus.address() };
    struct {
        std::atomic<bool> flag { false };
        void request() { flag.store(true); }
        // Reads and clears in one step, so a request landing between the two cannot be lost.
        // Several requests before a take count as one.
        bool take() { return flag.exchange(false); }
    } wake; // what the poller's wake flag sees
};

} // namespace

TEST_F(FollowTest, EveryOutsideChangeWakesThePoller)
{
    // Watching starts before there is a player, so the player's arrival is the first change that
    // must wake.
    sessions.watch_changes([this](platform::SessionChange) { wake.request(); });
    auto player = std::make_unique<TestPlayer>(bus,
        std::vector<std::string> {
            "--name", "spotify", "--track", "One|A|B|200", "--track", "Two|A|B|100", "--status", "Playing" });
    EXPECT_TRUE(eventually([&] { return wake.take(); })) << "a new player";

    struct Change {
        char const* line;
        char const* what;
    };
    // The order makes each line a real change: the player starts as Playing, so "pause" comes
    // before "play", and "next" moves from One to Two.
    Change const changes[] = {
        { "pause", "pause" },
        { "play", "play" },
        { "position 50", "seek" },
        { "next", "track change" },
        { "track Three|C|D|90", "new metadata" },
    };
    for (auto const& change : changes) {
        (void)read_candidates(sessions, program_pool()); // readings themselves send no signals
        // Empties the flag so that a wake left from the step before does not pass for this one's.
        while (wake.take()) { }
        // A line the player rejects causes no signal, and waiting for one would use up the whole
        // guard.
        ASSERT_TRUE(player->send(change.line).starts_with("ok")) << change.what;
        EXPECT_TRUE(eventually([&] { return wake.take(); })) << change.what;
    }
    while (wake.take()) { }
    player->quit();
    EXPECT_TRUE(eventually([&] { return wake.take(); })) << "a player leaving";
}

TEST_F(FollowTest, AReadingAsksEachPlayerOneGetAll)
{
    TestPlayer spotify(
        bus, { "--name", "spotify", "--title", "S", "--status", "Playing", "--desktop-entry", "spotify" });
    TestPlayer cider(bus, { "--name", "cider", "--title", "C", "--status", "Paused" });
    EXPECT_EQ(titles(sessions).size(), 2u);
    (void)spotify.take_reads(); // the first sight may also read the desktop entry
    (void)cider.take_reads();
    for (int reading = 0; reading < 3; ++reading) {
        auto tracks = read_candidates(sessions, program_pool());
        ASSERT_EQ(tracks.size(), 2u);
        // Exact equality catches both ways to go wrong: no read at all, or a second one beside the
        // GetAll. `take_reads` empties the log, so each round counts for itself.
        EXPECT_EQ(spotify.take_reads(), std::vector<std::string> { kGetAllPlayer }) << reading;
        EXPECT_EQ(cider.take_reads(), std::vector<std::string> { kGetAllPlayer }) << reading;
    }
}

TEST_F(FollowTest, TheRunningPositionComesFromTheGetAll)
{
    TestPlayer player(bus,
        { "--name", "spotify", "--title", "Running", "--length", "300", "--position", "40", "--status", "Playing" });
    auto first = read_candidates(sessions, program_pool());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(first[0].position, 40.0);
    EXPECT_LT(first[0].position, 300.0);
    // Reads again until the position has moved past the first one. The size check comes first
    // because `now[0]` needs a track.
    EXPECT_TRUE(eventually([&] {
        auto now = read_candidates(sessions, program_pool());
        return now.size() == 1 && now[0].position > first[0].position;
    }));
}

TEST_F(FollowTest, AHungPlayerIsAskedOnceAndThenLeftAlone)
{
    TestPlayer hung(bus, { "--name", "spotify", "--title", "Hung", "--status", "Playing" });
    TestPlayer fine(bus, { "--name", "cider", "--title", "Fine" });
    EXPECT_EQ(hung.send("hang 30"), "ok hang 30");

    EXPECT_EQ(titles(sessions), std::vector<std::string> { "Fine" });
    // The first reading did try the hung player, and its log shows reads even while it hangs.
    EXPECT_FALSE(hung.take_reads().empty());
    for (int reading = 0; reading < 3; ++reading) {
        EXPECT_EQ(titles(sessions), std::vector<std::string> { "Fine" }) << reading;
        // As such reads are logged, an empty log means that none was sent, not that one was sent
        // and timed out.
        EXPECT_EQ(hung.take_reads(), std::vector<std::string> {}) << reading;
    }
}

TEST_F(FollowTest, AHungPlayerThatSpeaksAgainIsReadAgain)
{
    // Starts as Paused so that the later "play" changes the status and gives the player something
    // to signal.
    TestPlayer hung(bus, { "--name", "spotify", "--title", "Hung", "--status", "Paused" });
    EXPECT_EQ(hung.send("hang 1"), "ok hang 1");
    EXPECT_TRUE(titles(sessions).empty());
    // Answered once the hang is over; the status change is a signal from the player.
    EXPECT_EQ(hung.send("play"), "ok play");
    EXPECT_TRUE(eventually([&] { return titles(sessions) == std::vector<std::string> { "Hung" }; }));
}

TEST_F(FollowTest, ANewOwnerOfAHungPlayersNameIsReadAtOnce)
{
    auto hung = std::make_unique<TestPlayer>(
        bus, std::vector<std::string> { "--name", "spotify", "--title", "Hung", "--status", "Paused" });
    EXPECT_EQ(hung->send("hang 30"), "ok hang 30");
    EXPECT_TRUE(titles(sessions).empty());
    // Destroys the hung player first, which frees the name "spotify" for the next one.
    hung.reset();
    // Same bus name, new owner: a mark tied to the name alone would keep "Back" out as well.
    TestPlayer back(bus, { "--name", "spotify", "--title", "Back", "--status", "Paused" });
    EXPECT_TRUE(eventually([&] { return titles(sessions) == std::vector<std::string> { "Back" }; }));
}

TEST(FollowMark, TheUnresponsiveMarkWearsOff)
{
    PrivateBus bus;
    // Needs a backend of its own, since the fixture's is built without the 300 ms given here.
    MprisMediaSessions sessions(bus.address(), std::chrono::milliseconds(300));
    TestPlayer hung(bus, { "--name", "spotify", "--title", "Hung", "--status", "Paused" });
    EXPECT_EQ(hung.send("hang 1"), "ok hang 1");
    EXPECT_TRUE(titles(sessions).empty());
    EXPECT_EQ(hung.send("hang 0"), "ok hang 0"); // answered after the hang; no signal
    // With no signal sent, the title can come back only because time has passed.
    EXPECT_TRUE(eventually([&] { return titles(sessions) == std::vector<std::string> { "Hung" }; }));
}

TEST_F(FollowTest, SessionsAreOrderedByLastActivityThenByName)
{
    // Started as b, c, a, so that neither the starting order nor its reverse (a, c, b) can pass
    // for the order by name.
    TestPlayer b(bus, { "--name", "spotify.b", "--title", "B", "--status", "Paused" });
    TestPlayer c(bus, { "--name", "spotify.c", "--title", "C", "--status", "Paused" });
    TestPlayer a(bus, { "--name", "spotify.a", "--title", "A", "--status", "Paused" });
    auto const& na = a.bus_name();
    auto const& nb = b.bus_name();
    auto const& nc = c.bus_name();
    // Nobody has played yet, so the names decide.
    EXPECT_EQ(listing_order(sessions), (std::vector<std::string> { na, nb, nc }));

    struct Step {
        TestPlayer& player;
        char const* line;
        std::vector<std::string> order;
    };
    // Activity outlives the next player's turn: after c and then b have played, the order is b, c,
    // a, with c second for its earlier turn and a, which has not played, last.
    Step const steps[] = {
        { c, "play", { nc, na, nb } },
        { c, "pause", { nc, na, nb } }, // paused, still the most recently active
        { b, "play", { nb, nc, na } },
        { a, "play", { na, nb, nc } },
        { a, "pause", { na, nb, nc } },
    };
    for (auto const& step : steps) {
        ASSERT_TRUE(step.player.send(step.line).starts_with("ok"));
        // A reading sees who plays; the order follows from then on.
        EXPECT_TRUE(eventually([&] {
            (void)read_candidates(sessions, program_pool());
            return listing_order(sessions) == step.order;
        })) << step.player.bus_name()
            << " " << step.line;
    }
}

TEST_F(FollowTest, HugeMetadataIsCutBeforeItIsCopied)
{
    std::string title;
    // This character takes three bytes in UTF-8, so the title is 9000 bytes long.
    for (int i = 0; i < 3000; ++i)
        title += "歌";
    std::string artists;
    for (int i = 0; i < 40; ++i)
        artists += (i ? ";" : "") + std::string("Artist") + std::to_string(i);
    TestPlayer player(
        bus, { "--name", "spotify", "--track", title + "|" + artists + "|" + std::string(5000, 'x') + "|60" });
    auto tracks = read_candidates(sessions, program_pool());
    ASSERT_EQ(tracks.size(), 1u);
    // Three bytes for each character kept: the limit counts characters here, and the cut does not
    // fall inside one.
    EXPECT_EQ(tracks[0].title.size(), platform::kMediaTextLimit * 3);
    EXPECT_EQ(tracks[0].album, std::string(platform::kMediaTextLimit, 'x'));
    // Builds the expected text from the first `kMediaArtistLimit` of the 40 artists, joined as
    // "Artist0, Artist1" and so on; the rest must be dropped whole.
    std::string sixteen;
    for (std::size_t i = 0; i < platform::kMediaArtistLimit; ++i)
        sixteen += (i ? ", " : "") + std::string("Artist") + std::to_string(i);
    EXPECT_EQ(tracks[0].artist, sixteen);
}
