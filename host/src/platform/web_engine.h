#pragma once
// The platform's web-view engine: builds the native windows of the window table, each with one web view
// showing the application's document, and the native dialog around the documents' web process.
// Event-loop thread.
#include "base/config.h"
#include "platform/web_window.h"
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cantora::platform {

// The texts of the dialog after repeated web-process ends, in the interface language; English until the
// document sends its own.
struct WebProcessDialogTexts {
    std::string title { "Cantora’s windows stopped working again" };
    std::string message { "The process that draws the lyrics ended twice within a short time. You can try once "
                          "more, or quit and start Cantora again later." };
    std::string retry { "Try Again" };
    std::string quit { "Quit" };
    bool operator==(WebProcessDialogTexts const&) const = default;
};

// What a window reports to the host. Event-loop thread.
class WebWindowEvents {
public:
    virtual ~WebWindowEvents() = default;
    // An invoke from the document; `reply` must be called once, on the event-loop thread.
    virtual void on_message(
        std::string const& label, std::string_view message, std::function<void(std::string const&)> reply)
        = 0;
    virtual void on_close_request(std::string const& label) = 0;
    virtual void on_moved(std::string const& label, PhysicalPoint position) = 0;
    // The server mapped or unmapped the window, or the window manager (de)iconified it.
    virtual void on_map_changed(std::string const& label) = 0;
    // A link the document wants opened outside (new-window requests, navigations away from the app).
    virtual void on_external_link(std::string const& url) = 0;
    // The view's web process ended (crashed, killed, out of memory); the document is gone until reload().
    virtual void on_web_process_ended(std::string const& label) = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    // A hidden window for one entry of the window table, loading `config.url` from the application's own
    // origin, with the IPC script in its document. `events` outlives the window.
    virtual std::expected<std::unique_ptr<WebWindow>, std::string> create_window(
        WindowConfig const& config, WebWindowEvents& events)
        = 0;
    // Shown when the web process ended again soon after a reload: `answer(true)` to try again,
    // `answer(false)` to quit; called once. `parent` may be null.
    virtual void ask_after_repeated_web_process_end(WebWindow* parent, std::function<void(bool retry)> answer) = 0;
    // The texts of that dialog from now on.
    virtual void set_web_process_dialog_texts(WebProcessDialogTexts const& texts) = 0;
    // Before the program ends: hides `windows` (this engine's), ends their documents and turns the event
    // loop until what they stored in local storage is on the disk, or `limit` has passed.
    virtual void save_local_storage(std::vector<WebWindow*> const& windows, std::chrono::milliseconds limit) = 0;
};

} // namespace cantora::platform
