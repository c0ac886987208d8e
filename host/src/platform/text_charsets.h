#pragma once
// Text in a legacy encoding (a lyrics file in Shift_JIS, GBK or Windows-1251): the system's detector names the
// encoding and its converter turns the text into UTF-8. Any thread.
#include <optional>
#include <string>
#include <string_view>

namespace cantora::platform {

class TextCharsets {
public:
    virtual ~TextCharsets() = default;
    // The text as UTF-8 when the detector can tell its encoding and the converter knows it; nothing otherwise.
    virtual std::optional<std::string> to_utf8(std::string_view bytes) = 0;
};

} // namespace cantora::platform
