#pragma once
// What the MPRIS backend remembers about players between readings: each name's owner, its desktop entry,
// an "unresponsive" mark and when it last started playing. One mutex; any thread (readings, commands and
// the bus's signal filter all touch it).
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace cantora::platform::linux_backend {

// How long a player that let a read time out is skipped, unless its name changes owner or it speaks.
inline constexpr std::chrono::milliseconds kMprisUnresponsiveFor { 30'000 };

class MprisPlayers {
public:
    explicit MprisPlayers(std::chrono::milliseconds unresponsive_for = kMprisUnresponsiveFor);

    // The bus said `name` now belongs to `owner` (empty: to nobody): what was known of it is forgotten.
    void owner_changed(std::string const& name, std::string const& owner);
    // The owner of `name` as asked of the bus, kept only when no change was heard meanwhile.
    void learned_owner(std::string const& name, std::string const& owner);
    // Names whose owner is not known yet (the first listing, or a name whose change we missed).
    std::vector<std::string> without_owner(std::vector<std::string> const& names) const;
    // Names no longer listed are forgotten.
    void keep_only(std::vector<std::string> const& names);
    // Everything is forgotten (a new bus connection).
    void clear();

    // A signal from `owner` (a unique name): that player answers again. `playing` when it said so.
    void heard_from(std::string const& owner, std::optional<bool> playing);

    void mark_unresponsive(std::string const& name);
    bool unresponsive(std::string const& name);

    std::optional<std::string> desktop_entry(std::string const& name) const;
    void remember_desktop_entry(std::string const& name, std::string entry);
    std::optional<std::string> identity(std::string const& name) const;
    void remember_identity(std::string const& name, std::string identity);

    // A reading saw the player's status; a change to playing counts as activity.
    void saw_status(std::string const& name, bool playing);

    // The session order: the player that most recently started playing first, then by name.
    std::vector<std::string> ordered(std::vector<std::string> names) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Player {
        std::optional<std::string> owner;
        std::optional<std::string> desktop_entry;
        std::optional<std::string> identity;
        std::optional<Clock::time_point> unresponsive_until;
        bool playing { false };
        std::uint64_t started_playing { 0 }; // activity order; 0 = never seen playing
    };
    void note_status(Player& player, bool playing);

    std::chrono::milliseconds m_unresponsive_for;
    mutable std::mutex m_mutex;
    std::map<std::string, Player> m_players;
    std::uint64_t m_activity { 0 };
};

} // namespace cantora::platform::linux_backend
