/*
 * Looks up the computer's names, each answer staying empty when its source has none.
 */
#include "platform/linux/posix_device_identity.h"
#include <cstdlib>
#include <unistd.h>

namespace cantora::platform::linux_backend {

std::optional<std::string> PosixDeviceIdentity::computer_name()
{
    if (char const* value = std::getenv("COMPUTERNAME"))
        return std::string(value);
    return std::nullopt;
}

std::optional<std::string> PosixDeviceIdentity::host_name()
{
    char buffer[256] {};
    // The zeroed last byte is never offered, so the name stays terminated.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return std::nullopt;
    return std::string(buffer);
}

} // namespace cantora::platform::linux_backend
