#pragma once
// The tray texts sent by the document in its interface language, and how they are applied.
#include "base/json.h"
#include "overlay/overlay_control.h"
#include "platform/web_engine.h"
#include <expected>
#include <optional>
#include <string>

namespace cantora::overlay {

struct Labels {
    std::string show;
    std::string overlay;
    std::string lock; // template: "{keys}" stands for the lock shortcut
    std::string quit;
    std::optional<std::string> overlay_title;
    std::optional<platform::FileChooserTexts> file_chooser;
    std::optional<platform::WebProcessDialogTexts> web_process_dialog;
};

// "{keys}" replaced by the shortcut text everywhere; without it, " (<shortcut>)" is appended.
std::string lock_label(std::string const& lock_template, std::string const& keys);

// Decodes the `labels` argument of `command`; any missing or mistyped field rejects the whole call.
std::expected<Labels, std::string> decode_labels(std::string_view command, Json const& args);

// Relabels the tray items (when the tray exists), retitles the overlay window when a title is given, and
// gives every window the file chooser's texts and the engine the crash dialog's when they are given.
// `windows` and `engine` may be null.
void apply_labels(OverlayControl& control, WindowRegistry* windows, platform::WebEngine* engine, Labels const& labels);

} // namespace cantora::overlay
