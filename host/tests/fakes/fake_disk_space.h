#pragma once
#include "platform/disk_space.h"

namespace cantora::fakes {

// A data folder whose free space the test sets; an empty string as `failure` reads fine. Test thread.
class FakeDiskSpace final : public platform::DiskSpace {
public:
    std::uint64_t free { 1ull << 30 };
    std::string failure;
    int readings { 0 };

    std::expected<std::uint64_t, std::string> free_bytes() override
    {
        ++readings;
        if (!failure.empty())
            return std::unexpected(failure);
        return free;
    }
};

} // namespace cantora::fakes
