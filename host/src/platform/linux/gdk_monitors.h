#pragma once
// The monitors of the default GDK display, in physical pixels. Event-loop thread.
#include "platform/web_window.h"

namespace cantora::platform::linux_backend {

class GdkMonitors final : public Monitors {
public:
    std::expected<std::vector<Monitor>, std::string> all() override;
    std::expected<Monitor, std::string> primary() override;
};

} // namespace cantora::platform::linux_backend
