#pragma once
// The data folder's free space through statvfs. Any thread: no state but the folder.
#include "platform/disk_space.h"
#include <string>

namespace cantora::platform::linux_backend {

class StatvfsDiskSpace final : public DiskSpace {
public:
    // `folder` need not exist yet (the engine makes it on its first write): its nearest existing parent counts.
    explicit StatvfsDiskSpace(std::string folder)
        : m_folder(std::move(folder))
    {
    }
    std::expected<std::uint64_t, std::string> free_bytes() override;

private:
    std::string m_folder;
};

} // namespace cantora::platform::linux_backend
