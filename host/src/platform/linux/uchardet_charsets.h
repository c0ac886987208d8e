#pragma once
// Legacy encodings through uchardet (the detector desktop text tools use) and glibc's iconv. Any thread: each
// call has its own detector and converter.
#include "platform/text_charsets.h"

namespace cantora::platform::linux_backend {

class UchardetCharsets final : public TextCharsets {
public:
    std::optional<std::string> to_utf8(std::string_view bytes) override;
};

} // namespace cantora::platform::linux_backend
