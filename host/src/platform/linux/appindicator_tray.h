#pragma once
// The tray icon as a StatusNotifierItem with its menu exported over D-Bus (com.canonical.dbusmenu),
// through libayatana-appindicator3; it falls back to an XEmbed icon where only such a tray exists.
// Whether anything shows it follows the StatusNotifier watcher (its name and its host flag, watched
// without blocking) and the screen's XEmbed system-tray selection. Event-loop thread (GTK).
#include "base/thread_checker.h"
#include "platform/linux/glib_handles.h"
#include "platform/tray.h"
#include <map>

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;
typedef struct _GDBusConnection GDBusConnection;
typedef struct _GCancellable GCancellable;

namespace cantora::platform::linux_backend {

class AppIndicatorTray final : public Tray {
public:
    AppIndicatorTray() = default;
    AppIndicatorTray(AppIndicatorTray const&) = delete;
    AppIndicatorTray& operator=(AppIndicatorTray const&) = delete;
    ~AppIndicatorTray() override;

    std::expected<void, std::string> create(std::string const& icon_id, std::string const& tooltip,
        std::vector<unsigned char> const& icon_png, std::vector<TrayMenuItem> const& items,
        MenuHandler on_item) override;
    std::expected<void, std::string> set_label(std::string const& item_id, std::string const& label) override;
    std::expected<void, std::string> set_checked(std::string const& item_id, bool checked) override;
    bool has_host() override;

private:
    struct Item {
        GtkWidget* widget { nullptr }; // owned by the menu
        unsigned long activate_handler { 0 };
    };

    void watch_status_notifier();
    void read_host_flag();

    ObjectPtr<AppIndicator> m_indicator;
    ObjectPtr<GtkWidget> m_menu;
    std::map<std::string, Item, std::less<>> m_items;
    MenuHandler m_on_item;
    std::string m_icon_dir;
    unsigned m_watch { 0 };
    unsigned m_host_signal { 0 };
    ObjectPtr<GDBusConnection> m_bus;
    ObjectPtr<GCancellable> m_cancel;
    bool m_watcher_has_host { false };
    [[no_unique_address]] ThreadChecker m_main_thread;
};

} // namespace cantora::platform::linux_backend
