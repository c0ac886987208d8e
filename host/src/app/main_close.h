#pragma once
// What closing the main window does: it hides while a tray icon can bring it back, and is minimised
// when nothing on the desktop shows the icon (else the user would have no way back but starting the
// program again), with one line on standard error the first time. Event-loop thread.
#include "platform/tray.h"
#include "platform/web_window.h"
#include <ostream>

namespace cantora {

class MainWindowClose {
public:
    explicit MainWindowClose(std::ostream& log)
        : m_log(log)
    {
    }
    // `tray` may be null (no tray at all).
    void request(platform::WebWindow& main, platform::Tray* tray);

private:
    std::ostream& m_log;
    bool m_told { false };
};

} // namespace cantora
