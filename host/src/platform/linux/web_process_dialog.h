#pragma once
// The native dialog shown when the documents' web process ended again soon after a reload: try again,
// or quit. Event-loop thread (GTK).
#include "platform/web_engine.h"
#include <functional>

typedef struct _GtkWindow GtkWindow;

namespace cantora::platform::linux_backend {

// `answer(true)` for "Try again", `answer(false)` for "Quit" or a closed dialog; called once.
void ask_after_repeated_web_process_end(
    GtkWindow* parent, WebProcessDialogTexts const& texts, std::function<void(bool retry)> answer);

} // namespace cantora::platform::linux_backend
