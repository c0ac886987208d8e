#pragma once
// Opens URLs with the desktop's default handler (GIO, which falls back to xdg-open), and registers this
// executable for URL schemes with a .desktop file of the current user. Event-loop thread.
#include "platform/opener.h"

namespace cantora::platform::linux_backend {

class GioOpener final : public Opener {
public:
    std::expected<void, std::string> open_url(std::string const& url) override;
    // org.freedesktop.FileManager1.ShowItems on the session bus; without a file manager there, the folder.
    std::expected<void, std::string> reveal_item(std::string const& path) override;
};

// Writes $XDG_DATA_HOME/applications/<id>.desktop with x-scheme-handler/<scheme> for every scheme and makes
// it the user's default handler of those schemes. A packaged copy has the package's own entry, which lists
// the schemes already: that one becomes the default handler, and no user entry of the same id (which would
// hide the package's from the menu) is written; one left by an earlier unpackaged copy is removed.
class DesktopSchemeRegistrar final : public SchemeRegistrar {
public:
    DesktopSchemeRegistrar(
        std::string application_id, std::string product_name, std::string executable, std::string installation);
    std::expected<void, std::string> register_schemes(std::vector<std::string> const& schemes) override;

private:
    std::string m_application_id;
    std::string m_product_name;
    std::string m_executable;
    std::string m_installation;
};

// The desktop entry text for those schemes (pure; the file's content).
std::string desktop_entry_text(
    std::string const& product_name, std::string const& executable, std::vector<std::string> const& schemes);

} // namespace cantora::platform::linux_backend
