#pragma once
// The computer's names from the environment and gethostname. Any thread.
#include "platform/device_identity.h"

namespace cantora::platform::linux_backend {

class PosixDeviceIdentity final : public DeviceIdentity {
public:
    std::optional<std::string> computer_name() override;
    std::optional<std::string> host_name() override;
};

} // namespace cantora::platform::linux_backend
