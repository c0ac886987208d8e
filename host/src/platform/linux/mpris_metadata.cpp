/*
 * Turns the loosely typed property dictionaries of MPRIS players into the program's own text, tick
 * and status values. Values are looked up by key, freed of surplus variants, checked for their
 * type and then cut or clamped, because a player can send anything. A missing property gives a
 * default, while metadata or a status of the wrong type is an error. The bus name helpers at
 * either end work on plain text and need no message.
 */
#include "platform/linux/mpris_metadata.h"
#include "platform/linux/glib_handles.h"
#include "platform/media_text.h"
#include <cmath>
#include <gio/gio.h>
#include <limits>

namespace cantora::platform::linux_backend {

namespace {

// Drops separators as well as case, so "Apple-Music" and "apple_music" both become "applemusic".
std::string lower_squashed(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '-' || c == '_' || c == '.' || c == ' ')
            continue;
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

// Changes ASCII letters alone, so the result does not depend on the locale and the bytes of UTF-8
// text stay intact.
std::string lower(std::string_view text)
{
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// Some players wrap values in one variant too many.
GVariant* unwrap(GVariant* value)
{
    // Takes over the caller's reference: the inner value gets its own before the outer one is
    // released, and the caller unrefs what comes back.
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    return value;
}

// A looked-up, unwrapped value of the dictionary, or null. The caller unrefs it.
GVariant* lookup(GVariant* dict, char const* key)
{
    if (!dict)
        return nullptr;
    // GLib already takes off the variant in which an a{sv} dictionary keeps a value, so unwrap()
    // meets just the surplus ones.
    return unwrap(g_variant_lookup_value(dict, key, nullptr));
}

// Players are outside input: every text is cut before it is copied out of the message.
std::string string_of(GVariant* value)
{
    if (value
        && (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)
            || g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)))
        return std::string(cut_text(g_variant_get_string(value, nullptr)));
    return {};
}

std::string artists_of(GVariant* value)
{
    if (!value)
        return {};
    // Some players send a single string where a list of artists is expected; it is taken as the
    // one artist.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        return string_of(value);
    if (!g_variant_is_of_type(value, G_VARIANT_TYPE_STRING_ARRAY))
        return {};
    std::string joined;
    // Both the number of names and the length of each are limited, which bounds the joined text
    // however long the list is.
    gsize count = std::min<gsize>(g_variant_n_children(value), kMediaArtistLimit);
    for (gsize i = 0; i < count; ++i) {
        VariantPtr name = VariantPtr::adopt(g_variant_get_child_value(value, i));
        if (i > 0)
            joined += ", ";
        joined += cut_text(g_variant_get_string(name.get(), nullptr));
    }
    return joined;
}

} // namespace

// Builds the id from the bus name without its prefix, adding the desktop entry when it differs by
// more than case. "player.instance7" with "Player" gives "player.instance7|Player", while "player"
// with "Player" stays "player".
std::string mpris_app_id(std::string_view bus_name, std::string_view desktop_entry)
{
    std::string id(bus_name.starts_with(kMprisBusPrefix) ? bus_name.substr(kMprisBusPrefix.size()) : bus_name);
    if (!desktop_entry.empty() && lower(desktop_entry) != lower(id)) {
        id += '|';
        id += desktop_entry;
    }
    auto squashed = lower_squashed(id);
    bool apple_music_client
        = squashed.find("cider") != std::string::npos || squashed.find("applemusic") != std::string::npos;
    // The search above ignores separators, this one does not: "apple-music" becomes
    // "applemusic|apple-music", "Cider" becomes "applemusic|Cider", and "AppleMusic" is left as it
    // is.
    if (apple_music_client && lower(id).find("applemusic") == std::string::npos)
        id = "applemusic|" + id;
    return id;
}

std::optional<std::int64_t> variant_as_int64(GVariant* value)
{
    if (!value)
        return std::nullopt;
    // unwrap() consumes a reference, so it is given an extra one and the caller's stays untouched.
    VariantPtr held = VariantPtr::adopt(unwrap(g_variant_ref(value)));
    GVariant* v = held.get();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT64))
        return g_variant_get_int64(v);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT64)) {
        auto u = g_variant_get_uint64(v);
        // Values above the signed range are clamped, since a plain conversion would turn them
        // negative.
        return u > std::uint64_t(kMax) ? kMax : std::int64_t(u);
    }
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT32))
        return g_variant_get_int32(v);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32))
        return g_variant_get_uint32(v);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_INT16))
        return g_variant_get_int16(v);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT16))
        return g_variant_get_uint16(v);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_BYTE))
        return g_variant_get_byte(v);
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_DOUBLE)) {
        double d = g_variant_get_double(v);
        if (!std::isfinite(d))
            return std::nullopt;
        // The bound is 2^63, as the largest int64 has no exact double. Converting a double outside
        // the range is undefined, so both ends are handled before the cast, which drops the
        // fraction: 1500.9 gives 1500.
        if (d >= 9223372036854775808.0)
            return kMax;
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::min();
        return std::int64_t(d);
    }
    return std::nullopt;
}

// One microsecond is 10 ticks, so 3000000 us give 30000000. A product that does not fit is clamped
// to the end of the range on the side of its sign.
Ticks ticks_from_us(std::int64_t us)
{
    Ticks ticks {};
    if (__builtin_mul_overflow(us, Ticks(10), &ticks))
        return us > 0 ? std::numeric_limits<Ticks>::max() : std::numeric_limits<Ticks>::min();
    return ticks;
}

MprisMetadata parse_metadata(GVariant* metadata)
{
    MprisMetadata out;
    if (!metadata)
        return out;
    auto title = VariantPtr::adopt(lookup(metadata, "xesam:title"));
    auto artist = VariantPtr::adopt(lookup(metadata, "xesam:artist"));
    auto album = VariantPtr::adopt(lookup(metadata, "xesam:album"));
    auto length = VariantPtr::adopt(lookup(metadata, "mpris:length"));
    auto track_id = VariantPtr::adopt(lookup(metadata, "mpris:trackid"));
    auto url = VariantPtr::adopt(lookup(metadata, "xesam:url"));
    out.properties.title = string_of(title.get());
    out.properties.artist = artists_of(artist.get());
    out.properties.album = string_of(album.get());
    // A URL over the limit is left out whole, because a shortened one would point elsewhere; that
    // is why string_of(), which cuts, is not used.
    if (url && g_variant_is_of_type(url.get(), G_VARIANT_TYPE_STRING)) {
        gsize size = 0;
        char const* text = g_variant_get_string(url.get(), &size);
        if (size <= kMediaUrlLimit)
            out.properties.url.assign(text, size);
    }
    // A missing, zero or negative length leaves the field at its default.
    if (auto us = variant_as_int64(length.get()); us && *us > 0)
        out.length = ticks_from_us(*us);
    // A cut track id would name another track: one that long is no usable id.
    auto id = string_of(track_id.get());
    // string_of() also accepts plain strings, so the form is checked here: "/track/1" passes, "1"
    // does not.
    if (!id.empty() && id.size() < kMediaTextLimit && g_variant_is_object_path(id.c_str()))
        out.track_id = id;
    return out;
}

// Takes its own reference, so the caller may release the reply. With null, the readers below
// behave as if no property had been sent.
MprisPlayerProperties::MprisPlayerProperties(GVariant* all)
    : m_all(all ? VariantPtr::adopt(g_variant_ref(all)) : VariantPtr())
{
}

MprisPlayerProperties::~MprisPlayerProperties() = default;

std::expected<MprisMetadata, std::string> MprisPlayerProperties::metadata() const
{
    auto metadata = VariantPtr::adopt(lookup(m_all.get(), "Metadata"));
    if (!metadata)
        return parse_metadata(nullptr);
    if (!g_variant_is_of_type(metadata.get(), G_VARIANT_TYPE_VARDICT))
        return std::unexpected(std::string("player metadata is not a dictionary"));
    return parse_metadata(metadata.get());
}

std::expected<PlaybackStatus, std::string> MprisPlayerProperties::status() const
{
    auto status = VariantPtr::adopt(lookup(m_all.get(), "PlaybackStatus"));
    if (!status)
        return PlaybackStatus::Stopped;
    if (!g_variant_is_of_type(status.get(), G_VARIANT_TYPE_STRING))
        return std::unexpected(std::string("player status is not a string"));
    // The view points into `status`, which holds the string until the return. Any text other than
    // the two below counts as stopped.
    std::string_view text = g_variant_get_string(status.get(), nullptr);
    if (text == "Playing")
        return PlaybackStatus::Playing;
    if (text == "Paused")
        return PlaybackStatus::Paused;
    return PlaybackStatus::Stopped;
}

// A missing or mistyped flag counts as allowed; a player has to send false to rule an action out.
bool MprisPlayerProperties::can(char const* property) const
{
    auto value = VariantPtr::adopt(lookup(m_all.get(), property));
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
        return true;
    return g_variant_get_boolean(value.get());
}

std::optional<std::int64_t> MprisPlayerProperties::position_us() const
{
    auto value = VariantPtr::adopt(lookup(m_all.get(), "Position"));
    return variant_as_int64(value.get());
}

bool is_mpris_proxy(std::string_view bus_name)
{
    // A name that starts with the proxy but is not equal to it is longer, so the index is in
    // range. The dot keeps "playerctld2" from matching while "playerctld.x" does.
    for (std::string_view proxy : { "org.mpris.MediaPlayer2.osdlyrics", "org.mpris.MediaPlayer2.playerctld" })
        if (bus_name == proxy || (bus_name.starts_with(proxy) && bus_name[proxy.size()] == '.'))
            return true;
    return false;
}

} // namespace cantora::platform::linux_backend
