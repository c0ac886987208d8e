/*
 * Keeps what is known about each player under its bus name: the owner, descriptive texts, how long
 * to skip it and when it last started playing. Listings work with bus names while signals are
 * matched by owner, so heard_from() searches the table by owner. Methods that touch the table lock
 * m_mutex themselves, except note_status(), which runs under its caller's lock. Several setters
 * create a missing entry, so an entry can exist before its owner is known.
 */
#include "platform/linux/mpris_players.h"
#include <algorithm>
#include <set>

namespace cantora::platform::linux_backend {

MprisPlayers::MprisPlayers(std::chrono::milliseconds unresponsive_for)
    : m_unresponsive_for(unresponsive_for)
{
}

void MprisPlayers::owner_changed(std::string const& name, std::string const& owner)
{
    std::lock_guard lock(m_mutex);
    // The whole entry goes even when the name only changes hands, so a new owner does not inherit
    // the old one's texts, skip mark or playing order. An empty owner means the name has left the
    // bus.
    m_players.erase(name);
    if (!owner.empty())
        m_players[name].owner = owner;
}

void MprisPlayers::learned_owner(std::string const& name, std::string const& owner)
{
    std::lock_guard lock(m_mutex);
    auto& player = m_players[name];
    // An owner already recorded wins: a signal may have stored a newer one while the GetNameOwner
    // reply was on its way.
    if (!player.owner)
        player.owner = owner;
}

std::vector<std::string> MprisPlayers::without_owner(std::vector<std::string> const& names) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (auto const& name : names) {
        auto it = m_players.find(name);
        // An entry alone is not enough, since remembering a text or marking a player can create
        // one without an owner.
        if (it == m_players.end() || !it->second.owner)
            out.push_back(name);
    }
    return out;
}

void MprisPlayers::keep_only(std::vector<std::string> const& names)
{
    // The set makes each lookup cheap and is built before locking, which keeps the time under the
    // mutex short.
    std::set<std::string> listed(names.begin(), names.end());
    std::lock_guard lock(m_mutex);
    std::erase_if(m_players, [&](auto const& entry) { return !listed.contains(entry.first); });
}

void MprisPlayers::clear()
{
    std::lock_guard lock(m_mutex);
    m_players.clear();
}

void MprisPlayers::note_status(Player& player, bool playing)
{
    // Only the change from not playing to playing takes a new number. Playing, Playing, Paused,
    // Playing moves the counter twice, so repeated reports do not push a player to the front.
    if (playing && !player.playing)
        player.started_playing = ++m_activity;
    player.playing = playing;
}

void MprisPlayers::heard_from(std::string const& owner, std::optional<bool> playing)
{
    std::lock_guard lock(m_mutex);
    for (auto& [name, player] : m_players) {
        // The loop goes on after a match because one connection can own several names. An entry
        // without an owner matches nothing.
        if (player.owner != owner)
            continue;
        // Any message proves the player alive, so the skip ends early even when `playing` is
        // absent and the status stays as it was.
        player.unresponsive_until.reset();
        if (playing)
            note_status(player, *playing);
    }
}

void MprisPlayers::mark_unresponsive(std::string const& name)
{
    std::lock_guard lock(m_mutex);
    // Marking a player again restarts the full period from now.
    m_players[name].unresponsive_until = Clock::now() + m_unresponsive_for;
}

bool MprisPlayers::unresponsive(std::string const& name)
{
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(name);
    if (it == m_players.end() || !it->second.unresponsive_until)
        return false;
    if (Clock::now() < *it->second.unresponsive_until)
        return true;
    // The expired mark is removed on this read, which is why the method is not const. The player
    // counts as responsive from the exact deadline on.
    it->second.unresponsive_until.reset();
    return false;
}

std::optional<std::string> MprisPlayers::desktop_entry(std::string const& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(name);
    if (it == m_players.end())
        return std::nullopt;
    return it->second.desktop_entry;
}

void MprisPlayers::remember_desktop_entry(std::string const& name, std::string entry)
{
    std::lock_guard lock(m_mutex);
    m_players[name].desktop_entry = std::move(entry);
}

std::optional<std::string> MprisPlayers::identity(std::string const& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_players.find(name);
    if (it == m_players.end())
        return std::nullopt;
    return it->second.identity;
}

void MprisPlayers::remember_identity(std::string const& name, std::string identity)
{
    std::lock_guard lock(m_mutex);
    m_players[name].identity = std::move(identity);
}

void MprisPlayers::saw_status(std::string const& name, bool playing)
{
    std::lock_guard lock(m_mutex);
    note_status(m_players[name], playing);
}

std::vector<std::string> MprisPlayers::ordered(std::vector<std::string> names) const
{
    std::lock_guard lock(m_mutex);
    auto activity = [&](std::string const& name) -> std::uint64_t {
        auto it = m_players.find(name);
        return it == m_players.end() ? 0 : it->second.started_playing;
    };
    // Higher numbers come first and equal ones fall back to the name: a=0, b=2, c=5, d=0 gives c,
    // b, a, d. The lock is held through the sort because a number changing midway would break the
    // consistent order std::sort relies on.
    std::sort(names.begin(), names.end(), [&](std::string const& a, std::string const& b) {
        auto left = activity(a);
        auto right = activity(b);
        if (left != right)
            return left > right;
        return a < b;
    });
    return names;
}

} // namespace cantora::platform::linux_backend
