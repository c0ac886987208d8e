#pragma once
// The Linux installation kind "archive": a folder holding the executable and the marker file, unpacked
// from a release .tar.gz. Worker threads.
#include "platform/installer.h"
#include <string>

namespace cantora::platform::linux_backend {

// A folder is an installation only when it holds this file, so a build tree is never replaced.
inline constexpr char const* kInstallationMarker = ".cantora-installation";

class ArchiveInstaller final : public Installer {
public:
    explicit ArchiveInstaller(std::string executable);
    std::string kind() const override { return "archive"; }
    // Unpacks next to the installed folder, checks the result, then swaps the two folders in one
    // rename (RENAME_EXCHANGE) and removes the old files.
    std::expected<void, std::string> install(std::string_view archive) override;

private:
    std::string m_executable;
};

} // namespace cantora::platform::linux_backend
