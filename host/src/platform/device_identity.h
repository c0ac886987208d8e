#pragma once
// How the operating system names this computer, for device sign-in. Any thread.
#include <optional>
#include <string>

namespace cantora::platform {

class DeviceIdentity {
public:
    virtual ~DeviceIdentity() = default;
    // The user-set computer name (COMPUTERNAME), when there is one.
    virtual std::optional<std::string> computer_name() = 0;
    // The network host name, when the system answers one.
    virtual std::optional<std::string> host_name() = 0;
};

} // namespace cantora::platform
