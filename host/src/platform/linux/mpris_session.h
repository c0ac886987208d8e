#pragma once
// One MPRIS player on the session bus, seen as a media session. Any thread: calls are synchronous
// GDBus calls with bounded timeouts; one object serves one reading or one command, and a reading costs
// the player one GetAll (its desktop entry is asked once per owner).
#include "platform/linux/glib_handles.h"
#include "platform/media_sessions.h"
#include <chrono>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace cantora::platform::linux_backend {

class MprisPlayerProperties;
class MprisPlayers;

// Property reads give up after this, so a hung player costs a reading at most one such wait.
inline constexpr std::chrono::milliseconds kMprisReadTimeout { 500 };
// Transport calls may take a player a little longer (a track change, a buffer refill).
inline constexpr std::chrono::milliseconds kMprisTransportTimeout { 2000 };

// The precise wall clock in 100 ns ticks since 1601-01-01 UTC.
Ticks wall_clock_ticks_1601();

class MprisSession final : public MediaSession {
public:
    // Takes a reference to `connection`. `players` (optional) remembers desktop entries, unresponsive
    // players and activity across readings.
    MprisSession(GDBusConnection* connection, std::string bus_name, std::shared_ptr<MprisPlayers> players = {});
    ~MprisSession() override;

    std::string const& bus_name() const { return m_bus_name; }

    std::expected<std::string, std::string> source_app_user_model_id() override;
    std::expected<MediaProperties, std::string> media_properties() override;
    std::expected<PlaybackStatus, std::string> playback_status() override;
    std::expected<Timeline, std::string> timeline() override;
    // The Identity property, asked once per owner.
    std::expected<std::string, std::string> player_name() override;
    bool mirrors_another_player() const override;
    std::expected<bool, std::string> toggle_play_pause() override;
    std::expected<bool, std::string> skip_next() override;
    std::expected<bool, std::string> skip_previous() override;
    std::expected<bool, std::string> change_playback_position(Ticks position) override;

private:
    enum class CallEnd { Answered, PlayerGone, Failed };
    struct CallResult {
        CallEnd end { CallEnd::Failed };
        VariantPtr reply; // set when Answered
        std::string message;
    };

    CallResult call(char const* interface, char const* method, GVariant* parameters, char const* reply_type,
        std::chrono::milliseconds timeout);
    bool unresponsive();
    struct CallFailure {
        CallEnd end { CallEnd::Failed };
        std::string message;
    };
    std::expected<std::shared_ptr<MprisPlayerProperties>, CallFailure> player_properties();
    std::expected<std::shared_ptr<MprisPlayerProperties>, std::string> readable_properties();
    // The player's properties when it accepts `capabilities`; false when it is gone or declines.
    std::expected<bool, std::string> capable(
        std::shared_ptr<MprisPlayerProperties>& properties, std::initializer_list<char const*> capabilities);
    std::expected<bool, std::string> transport(char const* method, GVariant* parameters);
    // Next or Previous, when the player allows control and that `capability`.
    std::expected<bool, std::string> skip(char const* capability, char const* method);
    std::expected<std::int64_t, std::string> read_position_us();
    // A string property of the root interface; empty when the player has none, nothing when it did not answer.
    std::optional<std::string> root_string(char const* property);

    ObjectPtr<GDBusConnection> m_connection;
    std::string m_bus_name;
    std::shared_ptr<MprisPlayers> m_players;
    std::mutex m_mutex;
    std::shared_ptr<MprisPlayerProperties> m_properties; // fetched once per object
    Ticks m_properties_read_at { 0 };                    // when the player sampled them (midpoint of the call)
    bool m_unresponsive { false };                       // a call timed out: later calls fail at once
};

} // namespace cantora::platform::linux_backend
