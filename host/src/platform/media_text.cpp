#include "platform/media_text.h"

namespace cantora::platform {

std::string_view cut_text(std::string_view text, std::size_t limit)
{
    std::size_t seen = 0;
    std::size_t continuation_run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        // A code point has at most three continuation bytes; a longer run is invalid bytes, one each.
        if (continuation && i > 0 && continuation_run < 3) {
            ++continuation_run;
            continue;
        }
        continuation_run = 0;
        if (seen == limit)
            return text.substr(0, i);
        ++seen;
    }
    return text;
}

} // namespace cantora::platform
