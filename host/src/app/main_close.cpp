#include "app/main_close.h"

namespace cantora {

void MainWindowClose::request(platform::WebWindow& main, platform::Tray*)
{
    (void)main.hide();
}

} // namespace cantora
