/*
 * Checks the way from the system's media sessions to the tracks the poller can report. Sessions
 * are listed and classified by app id, then each supported one is read into a track with cleaned
 * text and a position carried forward to now. Sessions that fail or have no title drop out one by
 * one without spoiling the rest. The fake sessions hold settable results for each call, so a test
 * can make a single step fail.
 */
#include "fakes/fake_media_sessions.h"
#include "fakes/test_pool.h"
#include "now_playing/reader.h"
#include <gtest/gtest.h>
#include <optional>

using namespace cantora::now_playing;
using namespace cantora::fakes;

TEST(Reader, ClassifiesAppIdsInOrder)
{
    struct Case {
        char const* app_id;
        std::optional<PlayerSource> source;
    };
    // Letter case is ignored. The Spotify and Apple Music names match anywhere in the id, while
    // iTunes must stand at its start, so a prefix or a leading space rules it out. Spotify is
    // tried first, which settles an id that holds both names.
    Case const cases[] = {
        { "Spotify.exe", PlayerSource::Spotify },
        { "SpotifyAB.SpotifyMusic_zpdnekdrzrea0!Spotify", PlayerSource::Spotify },
        { "org.mpris.spOTify", PlayerSource::Spotify },
        { "AppleInc.AppleMusicWin_nzyj5cx40ttqa!App", PlayerSource::Music },
        { "APPLEMUSIC", PlayerSource::Music },
        { "applemusic|spotify", PlayerSource::Spotify },
        { "iTunes.exe", PlayerSource::Music },
        { "ITUNES", PlayerSource::Music },
        { "AppleInc.iTunes", std::nullopt },
        { " itunes", std::nullopt },
        { "apple music", std::nullopt },
        { "vlc", std::nullopt },
        { "", std::nullopt },
    };
    for (auto const& c : cases)
        EXPECT_EQ(classify_app_id(c.app_id), c.source) << c.app_id;
}

TEST(Reader, ListsSupportedSessionsInSystemOrder)
{
    FakeMediaSessions sessions;
    TestPool pool;
    sessions.add("vlc");
    auto first = sessions.add("Spotify.exe");
    auto unreadable = sessions.add("Spotify.exe");
    // An id that cannot be read leaves out this session only; the ones after it are still listed.
    unreadable->app_id = std::unexpected(std::string("gone"));
    // The id is trimmed before it is classified. Without that, the leading spaces would keep
    // iTunes from matching, as the test above shows.
    auto music = sessions.add("  iTunes.exe  ");
    auto second = sessions.add("spotify");

    auto listing = list_sessions(sessions, pool.spawn());
    ASSERT_TRUE(listing);
    // Five sessions go in: vlc is not supported and one id is unreadable, so three remain, in the
    // order they were added.
    ASSERT_EQ(listing->size(), 3u);
    EXPECT_EQ((*listing)[0].session, first);
    EXPECT_EQ((*listing)[1].session, music);
    EXPECT_EQ((*listing)[1].source, PlayerSource::Music);
    EXPECT_EQ((*listing)[2].session, second);
}

TEST(Reader, WalkFailureEndsTheListingWithWhatItHas)
{
    FakeMediaSessions sessions;
    TestPool pool;
    sessions.add("spotify", "One");
    sessions.add("spotify", "Two");
    sessions.add("spotify", "Three");
    // The index counts from zero, so the first two sessions are read before the walk breaks off. A
    // partial listing is a success, not an error.
    sessions.walk_fails_at = 2;
    auto listing = list_sessions(sessions, pool.spawn());
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->size(), 2u);
    EXPECT_EQ(read_candidates(sessions, pool.spawn()).size(), 2u);
}

TEST(Reader, UnreachableSessionManagerGivesNoCandidates)
{
    FakeMediaSessions sessions;
    TestPool pool;
    sessions.add("spotify");
    sessions.list_error = "no session manager";
    // The listing keeps the error apart from an empty result, but read_candidates turns both into
    // an empty list.
    EXPECT_FALSE(list_sessions(sessions, pool.spawn()));
    EXPECT_TRUE(read_candidates(sessions, pool.spawn()).empty());
}

TEST(Reader, BuildsTracksWithTrimmedTextsAndTrackIds)
{
    FakeMediaSessions sessions;
    TestPool pool;
    // Session times count 10,000,000 ticks to the second, so the clock stands at 100 seconds.
    sessions.now = 100 * 10'000'000LL;
    auto session = sessions.add("spotify", "  Title\u3000", cantora::platform::PlaybackStatus::Playing);
    session->properties->artist = " Artist ";
    session->properties->album = "";
    // The position of 10 s was noted at 98 s and it is now 100 s. As the track is playing, two
    // seconds are added, which gives the 12.0 expected below. The duration is 200 - 0 seconds.
    session->timeline_value = Timeline { 0, 200 * 10'000'000LL, 10 * 10'000'000LL, 98 * 10'000'000LL };

    auto tracks = read_candidates(sessions, pool.spawn());
    ASSERT_EQ(tracks.size(), 1u);
    auto const& track = tracks[0];
    EXPECT_EQ(track.source, PlayerSource::Spotify);
    EXPECT_EQ(track.title, "Title");
    EXPECT_EQ(track.artist, "Artist");
    EXPECT_EQ(track.album, "");
    // The separator after the artist stays even with an empty album. The literal is split because
    // a hex escape takes in every hex digit that follows, and the A of Artist is one.
    EXPECT_EQ(track.track_id,
        "Title\x1f"
        "Artist\x1f");
    EXPECT_TRUE(track.playing);
    EXPECT_DOUBLE_EQ(track.duration, 200.0);
    EXPECT_DOUBLE_EQ(track.position, 12.0);
}

TEST(Reader, ControlCharactersFromAPlayerNeverReachTheTrack)
{
    FakeMediaSessions sessions;
    TestPool pool;
    // Only the control characters go. The printable rest of an escape sequence, such as [2J, stays
    // in the title as plain text.
    auto session = sessions.add("spotify", "\x1b[2JTitle\x07", cantora::platform::PlaybackStatus::Playing);
    session->properties->artist = "Art\nist";
    // The tab first becomes a space and is then trimmed from the end, while U+009B vanishes
    // without leaving a space.
    session->properties->album = "Al\u009bbum\t";
    session->name = "Play\x1b[0mer";
    auto tracks = read_candidates(sessions, pool.spawn());
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "[2JTitle");
    EXPECT_EQ(tracks[0].artist, "Art ist");
    EXPECT_EQ(tracks[0].album, "Album");
    EXPECT_EQ(tracks[0].player, "Play[0mer");
    // The id is built from the cleaned texts, not from what the player sent.
    EXPECT_EQ(tracks[0].track_id,
        "[2JTitle\x1f"
        "Art ist\x1f"
        "Album");
}

TEST(Reader, OnlyThePlayingStatusCountsAsPlaying)
{
    using cantora::platform::PlaybackStatus;
    // The five statuses other than Playing. A track in any of them is still a candidate, just not
    // a playing one.
    for (auto status : { PlaybackStatus::Closed, PlaybackStatus::Opened, PlaybackStatus::Changing,
             PlaybackStatus::Stopped, PlaybackStatus::Paused }) {
        FakeMediaSessions sessions;
        TestPool pool;
        sessions.add("spotify", "Song", status);
        auto tracks = read_candidates(sessions, pool.spawn());
        ASSERT_EQ(tracks.size(), 1u);
        EXPECT_FALSE(tracks[0].playing) << int(status);
    }
}

TEST(Reader, OnlyAnotherPlayerThatPlaysIsNamedAsPlaying)
{
    using cantora::platform::PlaybackStatus;
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, PlaybackStatus>> players;
        std::optional<std::string> elsewhere;
    };
    // Looks only at players that the reader does not support, so a playing Spotify is not named
    // here. The search goes past paused players to the first that plays.
    std::vector<Case> const cases = {
        { "a playing other player", { { "rhythmbox", PlaybackStatus::Playing } }, "rhythmbox" },
        { "a paused other player", { { "rhythmbox", PlaybackStatus::Paused } }, std::nullopt },
        { "a stopped other player", { { "vlc", PlaybackStatus::Stopped } }, std::nullopt },
        { "the paused one is passed over",
            { { "rhythmbox", PlaybackStatus::Paused }, { "vlc", PlaybackStatus::Playing } }, "vlc" },
        { "Spotify is not another player", { { "spotify", PlaybackStatus::Playing } }, std::nullopt },
        { "no player", {}, std::nullopt },
    };
    for (auto const& c : cases) {
        FakeMediaSessions sessions;
        TestPool pool;
        for (auto const& [app_id, status] : c.players)
            sessions.add(app_id, "Song", status);
        EXPECT_EQ(playing_elsewhere(sessions, pool.spawn()), c.elsewhere) << c.name;
    }
}

TEST(Reader, TitlelessAndFailingSessionsAreLeftOut)
{
    FakeMediaSessions sessions;
    TestPool pool;
    // White space of several kinds trims to nothing, which counts as no title just like the empty
    // string below.
    sessions.add("spotify", " \u3000\t ");
    sessions.add("spotify", "");
    // Each of these three has a title and breaks in a different call, so any one failing call is
    // enough to drop a session.
    sessions.add("spotify", "Broken properties")->properties = std::unexpected(std::string("0x80004005"));
    sessions.add("spotify", "Broken status")->status = std::unexpected(std::string("0x80004005"));
    sessions.add("spotify", "Broken timeline")->timeline_value = std::unexpected(std::string("0x80004005"));
    sessions.add("iTunes", "Kept");

    // The single read tells a missing title from a failed call and keeps the error's message. The
    // list read below drops both kinds alike.
    EXPECT_TRUE(std::holds_alternative<NoTitle>(read_candidate({ PlayerSource::Spotify, sessions.list[0] }, sessions)));
    auto failure = read_candidate({ PlayerSource::Spotify, sessions.list[2] }, sessions);
    ASSERT_TRUE(std::holds_alternative<ReadFailure>(failure));
    EXPECT_EQ(std::get<ReadFailure>(failure).message, "0x80004005");

    auto tracks = read_candidates(sessions, pool.spawn());
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].title, "Kept");
    EXPECT_EQ(tracks[0].source, PlayerSource::Music);
}
