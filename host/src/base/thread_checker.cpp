/*
 * Compares the calling thread with the one recorded at construction and aborts on a mismatch.
 */
#include "base/thread_checker.h"
#include <cstdio>
#include <cstdlib>

namespace cantora {

#if CANTORA_THREAD_CHECKS
void ThreadChecker::check(std::source_location where) const
{
    if (std::this_thread::get_id() == m_owner)
        return;
    std::fprintf(stderr, "%s:%u: %s ran off the thread that owns it\n", where.file_name(), unsigned(where.line()),
        where.function_name());
    // The message goes out first, as abort need not flush stdio buffers.
    std::fflush(stderr);
    std::abort();
}
#endif

} // namespace cantora
