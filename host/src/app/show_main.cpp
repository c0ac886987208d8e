/*
 * Finds the main window and runs three best-effort steps that bring it to the front.
 */
#include "app/show_main.h"
#include "platform/web_window.h"

namespace cantora {

void show_main_window(WindowRegistry& windows)
{
    auto* main = windows.find("main");
    if (!main)
        return;
    (void)main->unminimize();
    (void)main->show();
    (void)main->set_focus();
}

} // namespace cantora
