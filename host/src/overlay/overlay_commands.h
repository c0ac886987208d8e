#pragma once
// overlay_status, overlay_set_visible, overlay_set_locked and tray_set_labels.
#include "base/host_context.h"
#include "commands/command_table.h"
#include "overlay/overlay_control.h"

namespace cantora::overlay {

// `windows` and `engine` (each may be null) receive the file chooser's and the crash dialog's texts of
// tray_set_labels.
void register_commands(
    commands::CommandTable& table, OverlayControl& control, WindowRegistry* windows, platform::WebEngine* engine);

} // namespace cantora::overlay
