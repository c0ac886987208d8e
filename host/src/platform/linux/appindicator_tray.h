#pragma once
// The tray icon as a StatusNotifierItem with its menu exported over D-Bus (com.canonical.dbusmenu),
// through libayatana-appindicator3; it falls back to an XEmbed icon where only such a tray exists.
// Event-loop thread (GTK).
#include "platform/tray.h"
#include <map>

typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;

namespace cantora::platform::linux_backend {

class AppIndicatorTray final : public Tray {
public:
    AppIndicatorTray() = default;
    AppIndicatorTray(AppIndicatorTray const&) = delete;
    AppIndicatorTray& operator=(AppIndicatorTray const&) = delete;
    ~AppIndicatorTray() override;

    std::expected<void, std::string> create(std::string const& icon_id, std::string const& tooltip,
        std::vector<unsigned char> const& icon_png, std::vector<TrayMenuItem> const& items, MenuHandler on_item) override;
    std::expected<void, std::string> set_label(std::string const& item_id, std::string const& label) override;
    std::expected<void, std::string> set_checked(std::string const& item_id, bool checked) override;
    bool has_host() override;

private:
    struct Item {
        std::string id;
        GtkWidget* widget { nullptr };
        unsigned long activate_handler { 0 };
        AppIndicatorTray* tray { nullptr };
    };

    static void on_activate(GtkWidget* widget, void* item);

    AppIndicator* m_indicator { nullptr };
    GtkWidget* m_menu { nullptr };
    std::map<std::string, Item, std::less<>> m_items;
    MenuHandler m_on_item;
    std::string m_icon_dir;
    std::string m_icon_file;
};

} // namespace cantora::platform::linux_backend
