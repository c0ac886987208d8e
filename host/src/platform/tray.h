#pragma once
// A notification-area icon with a menu of plain and check items. Event-loop thread only.
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace cantora::platform {

struct TrayMenuItem {
    std::string id;
    std::string label;
    bool checkable { false };
    bool checked { false };
    bool separator_before { false };
};

class Tray {
public:
    virtual ~Tray() = default;
    using MenuHandler = std::function<void(std::string const& item_id)>;
    virtual std::expected<void, std::string> create(std::string const& icon_id, std::string const& tooltip,
        std::vector<unsigned char> const& icon_png, std::vector<TrayMenuItem> const& items, MenuHandler on_item)
        = 0;
    virtual std::expected<void, std::string> set_label(std::string const& item_id, std::string const& label) = 0;
    virtual std::expected<void, std::string> set_checked(std::string const& item_id, bool checked) = 0;
    // Whether something on the desktop shows the icon now (a StatusNotifier host or an XEmbed tray);
    // a host may come or go at any time.
    virtual bool has_host() = 0;
};

} // namespace cantora::platform
