/*
 * Creates WebKitGTK windows on one web context that is made with the first of them.
 * create_window() gets it from context(), builds the window, remembers the first one in m_first
 * and only then starts the load, so the page scheme is registered before an address under it is
 * opened. Later windows and an automation session both reach the first view through m_first.
 * context() also settles the data folder, which save_local_storage() needs again when the views'
 * storage is written out.
 */
#include "platform/linux/gtk_web_engine.h"
#include "platform/linux/gtk_web_window.h"
#include "platform/linux/ui_scheme.h"
#include "platform/linux/web_memory_policy.h"
#include "platform/linux/web_process_dialog.h"
#include "platform/linux/web_storage_flush.h"
#include "shared_facts.h"
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

GtkWebEngine::GtkWebEngine(AppConfig const& config, GtkApplication* app, bool automation)
    : m_config(config)
    , m_app(app)
    , m_automation(automation)
{
}

// Runs while the context is being made, so the handler is connected before a driver's session can
// be announced on it.
void GtkWebEngine::allow_automation(WebKitWebContext* context)
{
    webkit_web_context_set_automation_allowed(context, TRUE);
    connect_owned<void(WebKitWebContext*, WebKitAutomationSession*)>(
        context, "automation-started", [this](WebKitWebContext*, WebKitAutomationSession* session) {
            auto* info = webkit_application_info_new();
            webkit_application_info_set_name(info, m_config.product_name.c_str());
            webkit_application_info_set_version(
                info, shared::version_major, shared::version_minor, shared::version_patch);
            webkit_automation_session_set_application_info(session, info);
            webkit_application_info_unref(info);
            // The driver asks for a browsing context: it gets the main window, which already exists.
            connect_owned<WebKitWebView*(WebKitAutomationSession*)>(session, "create-web-view",
                [this](WebKitAutomationSession*) -> WebKitWebView* { return m_first ? m_first->web_view() : nullptr; });
        });
}

// The web context and the shell's disk-space service both take the path from here, so they look at
// the same folder.
std::string web_data_folder(AppConfig const& config)
{
    return std::string(g_get_user_data_dir()) + "/" + config.identifier + "/webview";
}

// Made with the first window, once the application has started.
WebKitWebContext* GtkWebEngine::context()
{
    if (m_context)
        return m_context.get();
    // Kept as a member because save_local_storage() passes the same folder on later.
    m_data_dir = web_data_folder(m_config);
    std::string const& data = m_data_dir;
    std::string cache = std::string(g_get_user_cache_dir()) + "/" + m_config.identifier + "/webview";
    ObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    limit_network_process_memory();
    // Owned here until the context is built: a context takes its memory settings at construction,
    // not afterwards.
    std::unique_ptr<WebKitMemoryPressureSettings, decltype(&webkit_memory_pressure_settings_free)> memory(
        web_process_memory_settings(), webkit_memory_pressure_settings_free);
    m_context.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
        "memory-pressure-settings", memory.get(), nullptr)));
    webkit_web_context_set_cache_model(m_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_ui_scheme(m_context.get(), m_config.csp);
    if (m_automation)
        allow_automation(m_context.get());
    return m_context.get();
}

std::expected<std::unique_ptr<WebWindow>, std::string> GtkWebEngine::create_window(
    WindowConfig const& config, WebWindowEvents& events)
{
    // Later views are related to the first, so both share one web process.
    auto window = std::make_unique<GtkWebWindow>(config, context(), m_first, m_automation, &events);
    gtk_application_add_window(m_app, GTK_WINDOW(window->gtk_window()));
    // Set once. The first window was built with a null relative and so on the context itself; each
    // later one is built on this window's view.
    if (!m_first)
        m_first = window.get();
    window->load(std::string(kUiOrigin) + "/" + config.url);
    return std::unique_ptr<WebWindow>(std::move(window));
}

void GtkWebEngine::ask_after_repeated_web_process_end(WebWindow* parent, std::function<void(bool retry)> answer)
{
    // A null parent, or one of another window type, gives null here, and the dialog is then asked
    // for without a parent.
    auto* gtk_parent = dynamic_cast<GtkWebWindow*>(parent);
    linux_backend::ask_after_repeated_web_process_end(
        gtk_parent ? GTK_WINDOW(gtk_parent->gtk_window()) : nullptr, m_dialog_texts, std::move(answer));
}

} // namespace cantora::platform::linux_backend

namespace cantora::platform::linux_backend {

void GtkWebEngine::save_local_storage(std::vector<WebWindow*> const& windows, std::chrono::milliseconds limit)
{
    std::vector<WebKitWebView*> views;
    // Windows of another type have no WebKit view to save and are left out.
    for (auto* window : windows)
        if (auto* gtk_window = dynamic_cast<GtkWebWindow*>(window))
            views.push_back(gtk_window->web_view());
    persist_web_storage(views, m_data_dir, limit);
}

} // namespace cantora::platform::linux_backend
