/*
 * Connects the document's command names to OverlayControl and the label functions. Each handler
 * decodes its arguments first and returns the error before touching anything. The setters answer
 * null; the resulting state travels through the control's own publishing.
 */
#include "overlay/overlay_commands.h"
#include "commands/args.h"
#include "overlay/labels.h"

namespace cantora::overlay {

using commands::Args;
using commands::CommandResult;
using commands::RunsOn;

void register_commands(
    commands::CommandTable& table, OverlayControl& control, WindowRegistry* windows, platform::WebEngine* engine)
{
    // The handlers capture the control by reference and the two pointers as they are, so these
    // objects must outlive every call made through the table.
    table.add("overlay_status", RunsOn::MainThread,
        [&control](Json const&) -> CommandResult { return to_json(control.status()); });
    table.add("overlay_set_visible", RunsOn::MainThread, [&control](Json const& args) -> CommandResult {
        auto visible = Args("overlay_set_visible", args).boolean("visible");
        if (!visible)
            return std::unexpected(visible.error());
        control.set_visible(*visible);
        return nullptr;
    });
    table.add("overlay_set_locked", RunsOn::MainThread, [&control](Json const& args) -> CommandResult {
        auto locked = Args("overlay_set_locked", args).boolean("locked");
        if (!locked)
            return std::unexpected(locked.error());
        control.set_locked(*locked);
        return nullptr;
    });
    table.add("tray_set_labels", RunsOn::MainThread, [&control, windows, engine](Json const& args) -> CommandResult {
        auto labels = decode_labels("tray_set_labels", args);
        if (!labels)
            return std::unexpected(labels.error());
        // Runs only on fully decoded labels; a null `windows` or `engine` is passed on, and
        // apply_labels checks for it.
        apply_labels(control, windows, engine, *labels);
        return nullptr;
    });
}

} // namespace cantora::overlay
