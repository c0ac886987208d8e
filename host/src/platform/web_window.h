#pragma once
// A native window holding one web view. Event-loop thread only; every request may fail and callers
// usually ignore the failure.
#include "base/json.h"
#include "platform/geometry.h"
#include "platform/overlay_fill.h"
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cantora::platform {

// The texts of the system's file chooser when the document asks for a file, in the interface language.
struct FileChooserTexts {
    std::string title;        // "Import lyrics"
    std::string lyrics_files; // "Lyrics files (*.lrc)"
    std::string all_files;    // "All files"
    bool operator==(FileChooserTexts const&) const = default;
};

// A text the document saves: the chooser's title, the file name it offers and the folder it opens first
// (empty: the folder of the last choice).
struct SaveFileRequest {
    std::string title;
    std::string name;
    std::string folder;
};

// The path the user chose, nothing when they cancelled, or why no chooser could be shown.
using SaveFileChosen = std::function<void(std::expected<std::optional<std::string>, std::string>)>;

class WebWindow {
public:
    virtual ~WebWindow() = default;
    virtual std::string const& label() const = 0;

    virtual std::expected<bool, std::string> is_visible() = 0;
    virtual std::expected<void, std::string> show() = 0; // without taking focus for unfocusable windows
    virtual std::expected<void, std::string> hide() = 0;
    virtual std::expected<void, std::string> minimize() = 0;
    // Shows a hidden window minimised from the start: on the taskbar, neither drawn nor focused.
    virtual std::expected<void, std::string> show_minimized() = 0;
    virtual std::expected<void, std::string> unminimize() = 0;
    virtual std::expected<void, std::string> set_focus() = 0;
    virtual std::expected<void, std::string> set_title(std::string const& title) = 0;
    virtual std::expected<void, std::string> set_ignore_cursor_events(bool ignore) = 0;

    virtual std::expected<PhysicalPoint, std::string> outer_position() = 0;
    virtual std::expected<PhysicalSize, std::string> outer_size() = 0;
    virtual std::expected<PhysicalSize, std::string> inner_size() = 0;
    virtual std::expected<double, std::string> scale_factor() = 0;
    virtual std::expected<void, std::string> set_position(LogicalPoint position) = 0;
    virtual std::expected<void, std::string> set_size(LogicalSize size) = 0; // inner (client area) size
    // Starts a move of the window with the pointer, as a press on a title bar would.
    virtual std::expected<void, std::string> start_dragging() = 0;

    // Loads the window's document again, in a new web process when the old one ended.
    virtual void reload() = 0;

    // The texts of the chooser that opens when the document asks for a file.
    virtual void set_file_chooser_texts(FileChooserTexts const& texts) = 0;

    // Asks where to save a file, modal on this window; `chosen` runs once, on the event-loop thread.
    virtual void choose_save_file(SaveFileRequest const&, SaveFileChosen chosen)
    {
        chosen(std::unexpected("saving files is not available on this system"));
    }

    // Runs __CANTORA_IPC__.dispatch(name, payload) in the document.
    virtual void dispatch_event(std::string const& name, Json const& payload) = 0;

    // Draws a moving fill over the page with the window's own frame clock; null where the window cannot.
    virtual OverlayFillPainter* fill_painter() { return nullptr; }
};

// All monitors of the desktop. Event-loop thread.
class Monitors {
public:
    virtual ~Monitors() = default;
    virtual std::expected<std::vector<Monitor>, std::string> all() = 0;
    virtual std::expected<Monitor, std::string> primary() = 0; // error when there is none
};

} // namespace cantora::platform
