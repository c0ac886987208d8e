#pragma once
#include "base/host_context.h"

namespace cantora {

// Un-minimizes, shows and focuses the window "main", ignoring each result; nothing when it is missing.
// Event-loop thread.
void show_main_window(WindowRegistry& windows);

} // namespace cantora
