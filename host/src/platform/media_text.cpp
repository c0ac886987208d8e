/*
 * Bounds text by code points, leaving UTF-8 decoding to first_chars.
 */
#include "platform/media_text.h"
#include "base/utf8.h"

namespace cantora::platform {

std::string_view cut_text(std::string_view text, std::size_t limit)
{
    return first_chars(text, limit);
}

} // namespace cantora::platform
