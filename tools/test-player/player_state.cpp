/*
 * Turns script names into enum values and keeps the player's running position. No timer advances
 * the position: it is a base value plus the time since an anchor, counted only while playing, so a
 * change of status, position or track stores a new base and anchor.
 */
#include "player_state.h"
#include <algorithm>

namespace test_player {

std::optional<Quirk> quirk_from(std::string_view name)
{
    if (name == "no-length")
        return Quirk::NoLength;
    if (name == "length-unsigned")
        return Quirk::LengthUnsigned;
    if (name == "position-zero")
        return Quirk::PositionZero;
    if (name == "no-position")
        return Quirk::NoPosition;
    if (name == "trackid-string")
        return Quirk::TrackIdString;
    if (name == "no-trackid")
        return Quirk::NoTrackId;
    if (name == "artist-string")
        return Quirk::ArtistString;
    if (name == "garbage")
        return Quirk::Garbage;
    return std::nullopt;
}

std::optional<Status> status_from(std::string_view name)
{
    if (name == "Playing")
        return Status::Playing;
    if (name == "Paused")
        return Status::Paused;
    if (name == "Stopped")
        return Status::Stopped;
    return std::nullopt;
}

char const* status_name(Status status)
{
    switch (status) {
    case Status::Playing:
        return "Playing";
    case Status::Paused:
        return "Paused";
    case Status::Stopped:
        return "Stopped";
    }
    return "Stopped";
}

std::string PlayerState::track_id() const
{
    return "/org/cantora/TestPlayer/Track/" + std::to_string(index);
}

bool PlayerState::can(std::string const& capability) const
{
    if (refused.contains(capability))
        return false;
    // Adding 1 to the unsigned index, rather than subtracting 1 from size(), keeps the test
    // correct for an empty playlist too.
    if (capability == "GoNext")
        return index + 1 < playlist.size();
    if (capability == "GoPrevious")
        return index > 0;
    return true;
}

std::int64_t PlayerState::position_us() const
{
    std::int64_t position = m_base_us;
    if (m_status == Status::Playing)
        position += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_anchor).count();
    auto length = track().length_us;
    // The upper bound is applied on reading: a base of 250 s in a 200 s track reads as 200 s.
    // Without a length only the lower bound of 0 holds.
    return length > 0 ? std::clamp<std::int64_t>(position, 0, length) : std::max<std::int64_t>(position, 0);
}

void PlayerState::set_status(Status status)
{
    // position_us() needs the old status and anchor, so the base is taken before either is
    // replaced. Pausing 5 s after a base of 10 s stores 15 s; stopping stores 0.
    m_base_us = status == Status::Stopped ? 0 : position_us();
    m_anchor = Clock::now();
    m_status = status;
}

void PlayerState::set_position_us(std::int64_t position_us)
{
    m_base_us = std::max<std::int64_t>(position_us, 0);
    m_anchor = Clock::now();
}

void PlayerState::play_pause()
{
    set_status(m_status == Status::Playing ? Status::Paused : Status::Playing);
}

bool PlayerState::next()
{
    if (index + 1 >= playlist.size())
        return false;
    ++index;
    set_position_us(0);
    return true;
}

bool PlayerState::previous()
{
    if (index == 0)
        return false;
    --index;
    set_position_us(0);
    return true;
}

} // namespace test_player
