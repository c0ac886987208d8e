/*
 * Tests fill public fields with the answers a media session should give, and the overrides hand
 * them back through the platform interfaces. The session list hands out a cursor that walks the
 * same shared sessions by index, so a test can keep the pointer it got when adding one and change
 * its answers in the middle of a walk. No lock guards the fields: a test that changes them while a
 * reader thread is at work must order those accesses itself.
 */
#pragma once
// Scriptable media sessions for reader and player-command tests. Set up on the test thread; the reader may
// call the sessions from its own threads.
#include "platform/media_sessions.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cantora::fakes {

using platform::MediaProperties;
using platform::PlaybackStatus;
using platform::Ticks;
using platform::Timeline;

class FakeMediaSession final : public platform::MediaSession {
public:
    std::expected<std::string, std::string> app_id { std::string {} };
    // Like its neighbours, holds either the answer or an error text; assigning std::unexpected
    // makes the matching call fail.
    std::expected<MediaProperties, std::string> properties { MediaProperties {} };
    std::expected<PlaybackStatus, std::string> status { PlaybackStatus::Paused };
    std::expected<Timeline, std::string> timeline_value { Timeline {} };
    std::expected<bool, std::string> transport_answer { true };
    std::function<void()> on_transport; // runs inside every transport call, before it answers
    std::function<void()> on_read;      // runs inside media_properties(), before it answers
    std::vector<std::string> calls;
    // Empty until the first seek. It is set before the call is logged, so on_transport already
    // sees it.
    std::optional<Ticks> requested_position;
    std::string name; // the player's name for people

    std::expected<std::string, std::string> source_app_user_model_id() override { return app_id; }
    std::expected<std::string, std::string> player_name() override { return name; }
    std::expected<MediaProperties, std::string> media_properties() override
    {
        // The hook comes before the copy, so properties it changes are what this very call
        // returns; a hook that blocks holds up the reader here.
        if (on_read)
            on_read();
        return properties;
    }
    std::expected<PlaybackStatus, std::string> playback_status() override { return status; }
    std::expected<Timeline, std::string> timeline() override { return timeline_value; }
    std::expected<bool, std::string> toggle_play_pause() override { return transport("playpause"); }
    std::expected<bool, std::string> skip_next() override { return transport("next"); }
    std::expected<bool, std::string> skip_previous() override { return transport("previous"); }
    std::expected<bool, std::string> change_playback_position(Ticks position) override
    {
        requested_position = position;
        return transport("seek");
    }

private:
    std::expected<bool, std::string> transport(std::string name)
    {
        // The parameter hides the member of the same name, so the log gets the command. Logging
        // comes first: a hook that blocks or changes transport_answer finds its own call in the
        // list and still decides the answer.
        calls.push_back(std::move(name));
        if (on_transport)
            on_transport();
        return transport_answer;
    }
};

// A session list with an optional failure of the list itself or of the walk at some index.
class FakeMediaSessions final : public platform::MediaSessions {
public:
    std::vector<std::shared_ptr<FakeMediaSession>> list;
    std::optional<std::string> list_error;
    // With three sessions and the value 1, index 0 reads well and index 1 fails. A value equal to
    // the list size fails where the walk would have ended.
    std::optional<std::size_t> walk_fails_at; // has_current() fails once the walk reaches this index
    Ticks now { 0 };

    std::shared_ptr<FakeMediaSession> add(
        std::string app_id, std::string title = "Song", PlaybackStatus status = PlaybackStatus::Paused)
    {
        auto session = std::make_shared<FakeMediaSession>();
        session->app_id = std::move(app_id);
        session->properties = MediaProperties { std::move(title), "Artist", "Album" };
        session->status = status;
        // The list and the caller share one session, so later changes through the returned pointer
        // reach the reader.
        list.push_back(session);
        return session;
    }

    std::expected<std::unique_ptr<platform::MediaSessionCursor>, std::string> sessions() override
    {
        if (list_error)
            return std::unexpected(*list_error);
        return std::make_unique<Cursor>(*this);
    }

    Ticks now_ticks() override { return now; }

private:
    class Cursor final : public platform::MediaSessionCursor {
    public:
        explicit Cursor(FakeMediaSessions& owner)
            : m_owner(owner)
        {
        }
        std::expected<bool, std::string> has_current() override
        {
            if (m_owner.walk_fails_at && m_index >= *m_owner.walk_fails_at)
                return std::unexpected(std::string("walk failed"));
            // The size is read on each step, so a session added during a walk is visited too.
            return m_index < m_owner.list.size();
        }
        std::expected<std::shared_ptr<platform::MediaSession>, std::string> current() override
        {
            // at() throws past the end, so has_current() has to answer true first.
            return std::shared_ptr<platform::MediaSession>(m_owner.list.at(m_index));
        }
        std::expected<void, std::string> move_next() override
        {
            ++m_index;
            return {};
        }

    private:
        // A cursor refers to its list and must not outlive it.
        FakeMediaSessions& m_owner;
        std::size_t m_index { 0 };
    };
};

} // namespace cantora::fakes
