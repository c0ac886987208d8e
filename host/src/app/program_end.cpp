/*
 * Runs the save and then the backend's exit or restart, for the first request that can be carried
 * out.
 */
#include "app/program_end.h"

namespace cantora {

ProgramEnd::ProgramEnd(platform::WebEngine* engine, WindowSet const& windows, std::function<void(int status)> end_loop,
    std::function<void()> restart_loop)
    : m_engine(engine)
    , m_windows(windows)
    , m_end_loop(std::move(end_loop))
    , m_restart_loop(std::move(restart_loop))
{
}

bool ProgramEnd::begin()
{
    if (m_ending)
        return false;
    // Set before saving, so a request arriving during the save is turned away.
    m_ending = true;
    if (m_engine)
        m_engine->save_local_storage(m_windows.all(), kLocalStorageSaveLimit);
    return true;
}

void ProgramEnd::exit(int status)
{
    // The callback is tested first, so an impossible exit does not use up the single end.
    if (m_end_loop && begin())
        m_end_loop(status);
}

void ProgramEnd::restart()
{
    if (m_restart_loop && begin())
        m_restart_loop();
}

} // namespace cantora
