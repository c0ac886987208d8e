#pragma once
// Track URLs from players are outside input: only a plain local file URL becomes a path. Pure, any thread.
#include "platform/media_text.h"
#include <expected>
#include <string>
#include <string_view>

namespace cantora::lyrics {

// Longest URL taken from a player; a cut one would name another file.
inline constexpr std::size_t kMaxTrackUrlBytes = platform::kMediaUrlLimit;

// "file:///a%20b.mp3" (or "file://localhost/...") -> "/a b.mp3". Refuses other schemes and hosts, a
// query or fragment, broken or NUL escapes, relative paths and "." or ".." segments.
std::expected<std::string, std::string> path_from_file_url(std::string_view url);

} // namespace cantora::lyrics
