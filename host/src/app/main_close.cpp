/*
 * Chooses between hiding and minimising on each close request by asking the tray afresh, since a
 * tray host can come or go while the program runs.
 */
#include "app/main_close.h"

namespace cantora {

void MainWindowClose::request(platform::WebWindow& main, platform::Tray* tray)
{
    if (tray && tray->has_host()) {
        (void)main.hide();
        return;
    }
    if (!m_told) {
        m_log << "no system tray shows Cantora's icon, so closing the main window minimises it instead of hiding it\n";
        m_log.flush();
        m_told = true;
    }
    (void)main.minimize();
}

} // namespace cantora
