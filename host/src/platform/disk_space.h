#pragma once
// How much room is left where the documents' local storage is kept. The engine reports its writes as done
// even on a full disk, so only the free space tells whether a change can reach it. Any thread.
#include <cstdint>
#include <expected>
#include <string>

namespace cantora::platform {

class DiskSpace {
public:
    virtual ~DiskSpace() = default;
    // Bytes an unprivileged program may still write on the data folder's file system.
    virtual std::expected<std::uint64_t, std::string> free_bytes() = 0;
};

} // namespace cantora::platform
