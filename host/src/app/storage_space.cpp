/*
 * Measures free disk space on request and remembers the last verdict, so the log gets a line only
 * when the verdict flips.
 */
#include "app/storage_space.h"

namespace cantora {

bool StorageSpace::check()
{
    if (!m_disk)
        return m_full;
    auto free = m_disk->free_bytes();
    if (!free)
        return m_full;
    // Exactly 1048576 free bytes still count as room; one byte less is full.
    bool full = *free < kLocalStorageWriteBytes;
    if (full != m_full) {
        m_log << (full ? "the data folder's disk is full: changes cannot be saved until there is room again\n"
                       : "the data folder's disk has room again: changes are saved\n");
        m_log.flush();
    }
    m_full = full;
    return m_full;
}

void register_storage_check(commands::CommandTable& table, StorageSpace& space)
{
    table.add("storage_check", commands::RunsOn::MainThread, [&space](Json const&) -> commands::CommandResult {
        return Json { { "full", space.check() } };
    });
}

} // namespace cantora
