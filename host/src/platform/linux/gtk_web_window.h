#pragma once
// A GtkWindow holding one WebKitWebView, configured from a window entry of the manifest. Event-loop thread.
#include "base/config.h"
#include "base/thread_checker.h"
#include "platform/linux/glib_handles.h"
#include "platform/linux/gtk_fill_painter.h"
#include "platform/web_engine.h"
#include "platform/web_window.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace cantora::platform::linux_backend {

class GtkWebWindow final : public WebWindow {
public:
    // `related` shares its web process with the new view (null for the first window); `events` (null: none)
    // outlives the window.
    GtkWebWindow(WindowConfig const& config, WebKitWebContext* context, GtkWebWindow* related, bool automation,
        WebWindowEvents* events);
    ~GtkWebWindow() override;
    GtkWebWindow(GtkWebWindow const&) = delete;
    GtkWebWindow& operator=(GtkWebWindow const&) = delete;

    std::string const& label() const override { return m_label; }
    std::expected<bool, std::string> is_visible() override;
    std::expected<void, std::string> show() override;
    std::expected<void, std::string> hide() override;
    std::expected<void, std::string> minimize() override;
    std::expected<void, std::string> show_minimized() override;
    std::expected<void, std::string> unminimize() override;
    std::expected<void, std::string> set_focus() override;
    std::expected<void, std::string> set_title(std::string const& title) override;
    std::expected<void, std::string> set_ignore_cursor_events(bool ignore) override;
    std::expected<PhysicalPoint, std::string> outer_position() override;
    std::expected<PhysicalSize, std::string> outer_size() override;
    std::expected<PhysicalSize, std::string> inner_size() override;
    std::expected<double, std::string> scale_factor() override;
    std::expected<void, std::string> set_position(LogicalPoint position) override;
    std::expected<void, std::string> set_size(LogicalSize size) override;
    std::expected<void, std::string> start_dragging() override;
    void set_file_chooser_texts(FileChooserTexts const& texts) override { m_chooser_texts = texts; }
    void choose_save_file(SaveFileRequest const& request, SaveFileChosen chosen) override;
    void dispatch_event(std::string const& name, Json const& payload) override;
    OverlayFillPainter* fill_painter() override { return m_fill.get(); }
    FileChooserTexts const& file_chooser_texts() const { return m_chooser_texts; }

    void load(std::string const& url);
    // Loads the document of the last load() again, in a new web process when the old one ended.
    void reload() override;
    GtkWidget* gtk_window() const { return m_window.get(); }
    WebKitWebView* web_view() const { return m_view; }
    WebWindowEvents* events() const { return m_events; }
    void notify_configured();
    void notify_mapped();
    void notify_unmapped();

private:
    void ask_states_before_map();
    std::string m_label;
    bool m_resizable { true };
    bool m_focusable { true };
    bool m_keep_above { false };
    bool m_sticky { false };
    std::optional<PhysicalPoint> m_restore_position; // logical root position, read from the server at hide
    WebWindowEvents* m_events { nullptr };
    ObjectPtr<GtkWidget> m_window;
    WebKitWebView* m_view { nullptr }; // the window's child
    ObjectPtr<WebKitUserContentManager> m_content;
    std::vector<SignalGuard> m_signals;
    std::unique_ptr<GtkFillPainter> m_fill; // transparent windows only: it draws over the page
    std::optional<PhysicalPoint> m_last_position;
    std::string m_url;
    FileChooserTexts m_chooser_texts;
    [[no_unique_address]] ThreadChecker m_main_thread;
};

} // namespace cantora::platform::linux_backend
