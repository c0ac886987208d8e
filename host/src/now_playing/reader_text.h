#pragma once
// Text rules of the media-session reader: every text a session hands over is made valid UTF-8 and
// trimmed of Unicode White_Space (base/utf8 holds the UTF-8 rules) before it is used. Pure functions, any thread.
#include <string>
#include <string_view>

namespace cantora::now_playing {

// Strips leading and trailing White_Space code points (ASCII blanks, NBSP, U+2000..U+200A, U+3000, ...).
// Bytes that are not valid UTF-8 are replaced by U+FFFD first.
std::string trim_white_space(std::string_view utf8);

// Text a person is shown (a title, an artist, an album, a player's name): C0 and C1 controls and DEL are
// dropped, tab and line breaks (LF, VT, FF, CR, NEL, U+2028, U+2029) become spaces, then White_Space is
// trimmed. Direction controls stay: the document isolates each such text.
std::string shown_text(std::string_view utf8);

// Lower-cases A..Z only; every other byte stays as it is.
std::string ascii_lower(std::string_view text);

} // namespace cantora::now_playing
