#pragma once
// Whether the desktop starts Cantora when the user signs in to the computer (an XDG autostart entry on
// Linux, the Run key of the registry on Windows). Started that way, the host gets --autostart. Event-loop
// thread.
#include <expected>
#include <string>

namespace cantora::platform {

// The argument a sign-in start carries: go to the tray instead of showing the main window.
inline constexpr char const* kAutostartArgument = "--autostart";

class Autostart {
public:
    virtual ~Autostart() = default;
    virtual std::expected<bool, std::string> enabled() = 0;
    virtual std::expected<void, std::string> set_enabled(bool enabled) = 0;
};

} // namespace cantora::platform
