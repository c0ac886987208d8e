#pragma once
// What an MPRIS player's properties mean for a media session: app id, metadata, status and the
// transport capabilities, read leniently because real players differ (a track id given as a string
// or missing, a length as int64 or uint64 or missing, an artist as a string instead of a list).
// Pure functions over GVariant values, any thread.
#include "platform/linux/glib_handles.h"
#include "platform/media_sessions.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

typedef struct _GVariant GVariant;

namespace cantora::platform::linux_backend {

inline constexpr std::string_view kMprisBusPrefix = "org.mpris.MediaPlayer2.";

// The bus-name suffix, with the desktop entry after a "|" when it says more. Apple Music clients
// (a name or entry with "cider" or "applemusic", ignoring case and separators) get an "applemusic|"
// prefix so the reader files them under "music".
std::string mpris_app_id(std::string_view bus_name, std::string_view desktop_entry);

// Players that re-publish another player's state under their own name (osdlyrics's own entry, playerctld),
// with or without an instance suffix.
bool is_mpris_proxy(std::string_view bus_name);

struct MprisMetadata {
    MediaProperties properties;
    std::optional<std::string> track_id; // only a valid object path
    Ticks length { 0 };                  // 0 when missing
};

// `metadata` is the a{sv} of the Metadata property, or null when the player has none.
MprisMetadata parse_metadata(GVariant* metadata);

// The player interface's properties as GetAll gave them (a{sv}). Immutable; any thread.
class MprisPlayerProperties {
public:
    explicit MprisPlayerProperties(GVariant* all); // takes a reference
    ~MprisPlayerProperties();
    MprisPlayerProperties(MprisPlayerProperties const&) = delete;
    MprisPlayerProperties& operator=(MprisPlayerProperties const&) = delete;

    // Fails when Metadata is there but is not a dictionary.
    std::expected<MprisMetadata, std::string> metadata() const;
    // Fails when PlaybackStatus is not a string; a missing or unknown status reads as Stopped.
    std::expected<PlaybackStatus, std::string> status() const;
    // A capability the player does not state counts as given.
    bool can(char const* property) const;
    // Microseconds, when the property is there and numeric.
    std::optional<std::int64_t> position_us() const;

private:
    VariantPtr m_all;
};

// Reads a numeric variant (x, t, i, u, n, q, y, d; nested variants unwrapped) as int64, saturating.
std::optional<std::int64_t> variant_as_int64(GVariant* value);

// Microseconds to 100 ns ticks, saturating.
Ticks ticks_from_us(std::int64_t us);

} // namespace cantora::platform::linux_backend
