#pragma once
// WebKitGTK as the web engine: one shared WebKitWebContext (one web process, shared local storage, the
// application's own scheme), GtkWebWindows on it, and the GTK dialog after repeated web-process ends.
// Event-loop thread.
#include "base/config.h"
#include "platform/linux/glib_handles.h"
#include "platform/web_engine.h"
#include <chrono>
#include <string>

typedef struct _GtkApplication GtkApplication;
typedef struct _WebKitWebContext WebKitWebContext;

namespace cantora::platform::linux_backend {

class GtkWebWindow;

// Where the documents' local storage and the rest of the engine's data live.
std::string web_data_folder(AppConfig const& config);

class GtkWebEngine final : public WebEngine {
public:
    // `app` holds the windows so its loop runs while one exists; `automation` lets WebKitWebDriver drive them.
    GtkWebEngine(AppConfig const& config, GtkApplication* app, bool automation);

    std::expected<std::unique_ptr<WebWindow>, std::string> create_window(
        WindowConfig const& config, WebWindowEvents& events) override;
    void ask_after_repeated_web_process_end(WebWindow* parent, std::function<void(bool retry)> answer) override;
    void set_web_process_dialog_texts(WebProcessDialogTexts const& texts) override { m_dialog_texts = texts; }
    void save_local_storage(std::vector<WebWindow*> const& windows, std::chrono::milliseconds limit) override;

private:
    WebKitWebContext* context();
    void allow_automation(WebKitWebContext* context);

    AppConfig const& m_config;
    GtkApplication* m_app;
    bool m_automation;
    ObjectPtr<WebKitWebContext> m_context;
    std::string m_data_dir;
    WebProcessDialogTexts m_dialog_texts;
    // The first window of the table (the main window), whose view the later ones are related to. Not
    // owned: the Application holds the windows for the life of the loop.
    GtkWebWindow* m_first { nullptr };
};

} // namespace cantora::platform::linux_backend
