/*
 * Measures the space open to unprivileged users, climbing from a missing folder to its nearest
 * existing parent.
 */
#include "platform/linux/statvfs_disk_space.h"
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/statvfs.h>

namespace cantora::platform::linux_backend {

std::expected<std::uint64_t, std::string> StatvfsDiskSpace::free_bytes()
{
    std::filesystem::path at(m_folder);
    for (;;) {
        struct statvfs info { };
        if (statvfs(at.c_str(), &info) == 0)
            return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
        // Only a missing path leads upwards; other errors, or reaching the root, end the search.
        if (errno != ENOENT || !at.has_relative_path())
            return std::unexpected(at.string() + ": " + std::strerror(errno));
        at = at.parent_path();
    }
}

} // namespace cantora::platform::linux_backend
