#pragma once
// Unpacks a release archive (.tar.gz) in memory into an empty folder, taking only regular files and
// folders. Worker threads.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace cantora::platform::linux_backend {

struct UnpackLimits {
    std::uint64_t total_bytes { 512ull * 1024 * 1024 };
    std::size_t entries { 10'000 };
};

// Refuses the whole archive (and leaves `into` to the caller to remove) when a member is a link of any
// kind, a device, a FIFO or a socket, a sparse file, names a path outside `into` or twice, or when the
// members add up to more than the limits. Keeps the permission bits of files and folders but never
// setuid, setgid or sticky.
std::expected<void, std::string> unpack_archive(
    std::string_view archive, std::filesystem::path const& into, UnpackLimits const& limits = {});

} // namespace cantora::platform::linux_backend
