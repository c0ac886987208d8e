#pragma once
// Start at sign-in through an XDG autostart entry: $XDG_CONFIG_HOME/autostart/<id>.desktop running this
// executable with --autostart. Only an entry of ours counts as on; switching off removes it. Event-loop thread.
#include "platform/autostart.h"

namespace cantora::platform::linux_backend {

class XdgAutostart final : public Autostart {
public:
    XdgAutostart(std::string application_id, std::string product_name, std::string executable);
    std::expected<bool, std::string> enabled() override;
    std::expected<void, std::string> set_enabled(bool enabled) override;

    std::string entry_path() const;

private:
    std::string m_application_id;
    std::string m_product_name;
    std::string m_executable;
};

// The entry's text (pure).
std::string autostart_entry_text(
    std::string const& application_id, std::string const& product_name, std::string const& executable);

} // namespace cantora::platform::linux_backend
