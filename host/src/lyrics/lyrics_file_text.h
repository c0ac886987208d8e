#pragma once
// The text of a lyrics file in whatever encoding it came: by its byte-order mark (UTF-8, UTF-16 little or big
// endian), then as UTF-8 when it is valid, then by the system's detector, else as Windows-1252 (whose Latin-1
// letters cover most Western files). Pure apart from the detector; any thread.
#include "platform/text_charsets.h"
#include <string>
#include <string_view>

namespace cantora::lyrics {

// UTF-8 text, without the byte-order mark; `charsets` null: no detector.
std::string lyrics_file_text(std::string_view bytes, platform::TextCharsets* charsets);

// Windows-1252 as WHATWG decodes it: its five unassigned bytes stand for the C1 controls of the same value.
std::string windows1252_to_utf8(std::string_view bytes);

} // namespace cantora::lyrics
