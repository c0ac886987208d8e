#pragma once
// Replaces the running installation with a verified release archive. Worker threads.
#include <expected>
#include <string>
#include <string_view>

namespace cantora::platform {

class Installer {
public:
    virtual ~Installer() = default;
    // The installer kind of this installation, the last part of its platform key ("archive").
    virtual std::string kind() const = 0;
    // Installs the archive's files in place of the installed ones when the archive holds release
    // `version`; the old files stay until the new ones are complete, and stay in place when anything fails.
    virtual std::expected<void, std::string> install(std::string_view archive, std::string_view version) = 0;
    // Removes what an install that never finished (the host was killed) left beside the installation.
    virtual void remove_leftovers() = 0;
};

} // namespace cantora::platform
