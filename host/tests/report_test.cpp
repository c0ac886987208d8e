/*
 * Checks how a now-playing report turns into JSON and how one track is picked from several
 * candidates. The JSON is compared as whole strings, so field order, number format and escaping
 * are all part of what the tests hold fixed. The choice works on plain track values, which the
 * helper below builds without any media session.
 */
#include "now_playing/choose.h"
#include "now_playing/poller.h"
#include "now_playing/report.h"
#include <gtest/gtest.h>

using namespace cantora::now_playing;

namespace {

// The id has the shape the reader gives a track with no artist and no album: the title followed by
// two separators.
NowPlayingTrack track(std::string title, bool playing, PlayerSource source = PlayerSource::Spotify)
{
    NowPlayingTrack t;
    t.source = source;
    t.title = title;
    t.playing = playing;
    t.track_id = title + "\x1f\x1f";
    return t;
}

} // namespace

TEST(NowPlayingReport, NothingPlayingIsNullTrackEmptyDeniedSupported)
{
    // Absent values are written as null or an empty list rather than left out, so the four keys
    // are present even with nothing playing.
    EXPECT_EQ(to_json(NowPlayingReport {}).dump(), R"({"track":null,"denied":[],"supported":true,"elsewhere":null})");
}

TEST(NowPlayingReport, TrackFieldsKeepTheirOrderAndEscapeTheSeparator)
{
    NowPlayingTrack t;
    t.source = PlayerSource::Music;
    t.title = "Lemon";
    t.artist = "Kenshi Yonezu";
    t.album = "";
    t.duration = 255.5;
    t.position = 0.1;
    t.playing = true;
    t.track_id = "Lemon\x1fKenshi Yonezu\x1f";
    NowPlayingReport report { t, {}, true };
    EXPECT_EQ(to_json(report).dump(),
        R"({"track":{"source":"music","title":"Lemon","artist":"Kenshi Yonezu","album":"","duration":255.5,"position":0.1,)"
        R"("playing":true,"trackId":"Lemon\u001fKenshi Yonezu\u001f","player":"","url":""},"denied":[],"supported":true,"elsewhere":null})");
}

TEST(NowPlayingReport, NumbersUseTheShortestRoundTripForm)
{
    for (double value : { 0.1, 1.0 / 3.0, 123.456, 1e-7, 1700000000123.4567 }) {
        std::string text = cantora::Json(value).dump();
        EXPECT_EQ(std::stod(text), value) << text;
        // The longest shortest-form double, with sign, 17 digits, point and exponent, takes 24
        // characters.
        EXPECT_LE(text.size(), 24u);
    }
    EXPECT_EQ(cantora::Json(0.1).dump(), "0.1");
    // JSON has no infinity, so the writer puts null in its place.
    EXPECT_EQ(cantora::Json(std::numeric_limits<double>::infinity()).dump(), "null");
}

TEST(NowPlayingReport, PayloadWrapsReportAndTime)
{
    EXPECT_EQ(now_playing_payload(NowPlayingReport {}, 1700000000000.25).dump(),
        R"({"report":{"track":null,"denied":[],"supported":true,"elsewhere":null},"at":1700000000000.25})");
}

TEST(ChooseTrack, AProxyMirrorsAPlayerWithTheSameTrackAtAboutTheSamePlace)
{
    auto at = [](char const* title, double position) {
        auto t = track(title, true);
        t.track_id = std::string(title) + "\x1f\x1f";
        t.position = position;
        return t;
    };
    // The positions may differ in either direction: 2.5 seconds still counts as the same place, 4
    // seconds does not. A different track never mirrors, even at an equal position.
    EXPECT_TRUE(mirrors(at("A", 30), at("A", 30)));
    EXPECT_TRUE(mirrors(at("A", 32.5), at("A", 30)));
    EXPECT_TRUE(mirrors(at("A", 27.5), at("A", 30)));
    EXPECT_FALSE(mirrors(at("A", 34), at("A", 30)));
    EXPECT_FALSE(mirrors(at("B", 30), at("A", 30)));
}

TEST(ChooseTrack, FirstPlayingElseFirstNeverUntitled)
{
    struct Case {
        std::string name;
        std::vector<NowPlayingTrack> candidates;
        std::optional<std::string> chosen;
    };
    // Untitled tracks are passed over before playing is looked at, so in the last case the paused
    // B wins over a playing track without a title. Among equals the earlier candidate wins.
    std::vector<Case> cases = {
        { "none", {}, std::nullopt },
        { "paused then playing", { track("A", false), track("B", true, PlayerSource::Music) }, "B" },
        { "both paused", { track("A", false), track("B", false) }, "A" },
        { "both playing", { track("A", true), track("B", true) }, "A" },
        { "only untitled", { track("", true) }, std::nullopt },
        { "untitled playing before titled paused", { track("", true), track("B", false) }, "B" },
    };
    for (auto const& c : cases) {
        auto chosen = choose_track(c.candidates);
        ASSERT_EQ(chosen.has_value(), c.chosen.has_value()) << c.name;
        if (chosen) {
            EXPECT_EQ(chosen->title, *c.chosen) << c.name;
        }
    }
}
