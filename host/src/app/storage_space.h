#pragma once
// Whether the documents' changes can still reach the disk: the engine reports local-storage writes as done
// even when the disk is full, so the host compares the data folder's free space with what a write needs. It
// checks at start and whenever the document asks (`storage_check`: after its writes, and while the disk is full
// until there is room again), and says so on standard error when that changes. Event-loop thread.
#include "commands/command_table.h"
#include "platform/disk_space.h"
#include <cstdint>
#include <ostream>

namespace cantora {

// Room one write of local storage needs: the largest record (an imported file, 256 KiB) with the database's
// journal beside it, and some to spare.
inline constexpr std::uint64_t kLocalStorageWriteBytes = 1024 * 1024;

class StorageSpace {
public:
    // `disk` may be null (no way to know): never full then.
    StorageSpace(platform::DiskSpace* disk, std::ostream& log)
        : m_disk(disk)
        , m_log(log)
    {
    }
    // Reads the free space now; answers whether the disk is too full for a write. A failed reading keeps
    // what was known.
    bool check();
    bool full() const { return m_full; }

private:
    platform::DiskSpace* m_disk;
    std::ostream& m_log;
    bool m_full { false };
};

// `storage_check`: {full}, read now.
void register_storage_check(commands::CommandTable& table, StorageSpace& space);

} // namespace cantora
