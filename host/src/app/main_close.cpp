/*
 * Asks the tray at each close request whether it has a host, so hiding or quitting follows the
 * desktop's current state.
 */
#include "app/main_close.h"

namespace cantora {

void MainWindowClose::request(platform::WebWindow& main, platform::Tray* tray)
{
    if (tray && tray->has_host()) {
        (void)main.hide();
        return;
    }
    m_log << "no system tray shows Cantora's icon, so closing the main window quits Cantora\n";
    m_log.flush();
    if (m_quit)
        m_quit();
}

} // namespace cantora
