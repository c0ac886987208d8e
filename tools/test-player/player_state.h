#pragma once
// The scripted player's model: a playlist, a running position, capabilities and quirks that imitate
// real players. Main-loop thread only.
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test_player {

struct Track {
    std::string title;
    std::vector<std::string> artists;
    std::string album;
    std::int64_t length_us { 0 }; // 0: no length
    std::string url;              // xesam:url; not exported when empty
};

// Ways in which real players differ from the MPRIS text.
enum class Quirk {
    NoLength,       // no mpris:length
    LengthUnsigned, // mpris:length as uint64 instead of int64
    PositionZero,   // Position always reads 0
    NoPosition,     // reading Position fails
    TrackIdString,  // mpris:trackid as a string instead of an object path
    NoTrackId,      // no mpris:trackid
    ArtistString,   // xesam:artist as one string instead of a list
    Garbage,        // Metadata and PlaybackStatus of the wrong D-Bus types
};

std::optional<Quirk> quirk_from(std::string_view name);

enum class Status { Playing, Paused, Stopped };

std::optional<Status> status_from(std::string_view name);
char const* status_name(Status status);

// Main-loop thread only.
class PlayerState {
public:
    using Clock = std::chrono::steady_clock;

    std::vector<Track> playlist { Track { "Test Song", { "Test Artist" }, "Test Album", 200'000'000 } };
    std::size_t index { 0 };
    std::set<Quirk> quirks;
    std::set<std::string> refused; // capabilities reported false: "Control", "Seek", "GoNext", ...

    Track const& track() const { return playlist.at(index); }
    std::string track_id() const; // object path of the current track
    Status status() const { return m_status; }
    bool has(Quirk quirk) const { return quirks.contains(quirk); }
    bool can(std::string const& capability) const;

    // The running position, held within the track length when there is one.
    std::int64_t position_us() const;

    void set_status(Status status);
    void set_position_us(std::int64_t position_us);
    void play_pause();
    // Moves within the playlist and restarts at 0; false at either end.
    bool next();
    bool previous();

private:
    Status m_status { Status::Playing };
    std::int64_t m_base_us { 0 };
    Clock::time_point m_anchor { Clock::now() };
};

} // namespace test_player
