#pragma once
// What closing the main window does: it hides while a tray icon can bring it back; where nothing on the
// desktop shows the icon, hiding or minimising would leave no way to quit, so closing quits, with one line on
// standard error saying why. Event-loop thread.
#include "platform/tray.h"
#include "platform/web_window.h"
#include <functional>
#include <ostream>

namespace cantora {

class MainWindowClose {
public:
    // `quit` ends the program the way every exit does (local storage saved first).
    MainWindowClose(std::ostream& log, std::function<void()> quit)
        : m_log(log)
        , m_quit(std::move(quit))
    {
    }
    // `tray` may be null (no tray at all).
    void request(platform::WebWindow& main, platform::Tray* tray);

private:
    std::ostream& m_log;
    std::function<void()> m_quit;
};

} // namespace cantora
