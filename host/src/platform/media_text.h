#pragma once
// Bounds on what a media session may hand over: players are outside input, and one with a 40 MB title
// must not cost the host more than a normal one. Backends cut at the source, the reader again for any
// backend that did not. Pure functions, any thread.
#include <cstddef>
#include <string_view>

namespace cantora::platform {

// Code points kept of a title, artist, album or app id.
inline constexpr std::size_t kMediaTextLimit = 1024;
// Bytes of a track URL; a longer one is dropped, since a cut one would name another file.
inline constexpr std::size_t kMediaUrlLimit = 8192;
// Artists kept of a list.
inline constexpr std::size_t kMediaArtistLimit = 16;

// The first `limit` code points of UTF-8 `text` (invalid bytes count one each), never cutting inside one.
std::string_view cut_text(std::string_view text, std::size_t limit = kMediaTextLimit);

} // namespace cantora::platform
