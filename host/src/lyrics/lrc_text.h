#pragma once
// Quick facts about lyrics text found on disk or in tags, before it is handed to the document.
// Pure functions, any thread.
#include "shared_facts.h"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cantora::lyrics {

// The same bounds as a lyrics file the user imports by hand.
inline constexpr std::size_t kMaxLyricsBytes = shared::lyrics_limits::max_bytes;
inline constexpr std::size_t kMaxLyricsLines = shared::lyrics_limits::max_lines;

// Whether a line, after leading blanks, begins with a line time such as [01:02.50].
bool has_line_timestamps(std::string_view text);

// Whether any line has words once its tags ([01:02.50], [ar:...]) and word times (<01:02.50>) are left out.
bool has_lyric_words(std::string_view text);

// Line breaks plus one (an empty text has no lines).
std::size_t count_lines(std::string_view text);

// Valid UTF-8 with the byte-order mark and NUL bytes dropped; invalid bytes become U+FFFD.
std::string clean_utf8(std::string_view bytes);

// Nothing when the text is within the bounds above, else why it is refused.
std::optional<std::string> over_limits(std::string_view text);

} // namespace cantora::lyrics
