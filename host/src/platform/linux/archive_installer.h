#pragma once
// The Linux installation kind "archive": a folder holding the executable and the marker file, unpacked
// from a release .tar.gz. Worker threads; one install or clean-up at a time.
#include "platform/installer.h"
#include "platform/linux/archive_unpack.h"
#include "platform/platform_facts.h"
#include <mutex>
#include <string>

namespace cantora::platform::linux_backend {

// A folder is an installation only when it holds this file, so a build tree is never replaced. It holds
// the version of the release.
inline constexpr char const* kInstallationMarker = ".cantora-installation";

class ArchiveInstaller final : public Installer {
public:
    explicit ArchiveInstaller(std::string executable, UnpackLimits limits = {});
    std::string kind() const override { return std::string(kArchiveInstallation); }
    // Unpacks next to the installed folder, checks the result, then swaps the two folders in one
    // rename (RENAME_EXCHANGE) and removes the old files.
    std::expected<void, std::string> install(std::string_view archive, std::string_view version) override;
    // The ".<folder>.new-*" and ".<folder>.download-*" scratch entries beside the installed folder.
    void remove_leftovers() override;

private:
    std::string m_executable;
    UnpackLimits m_limits;
    std::mutex m_mutex;
};

} // namespace cantora::platform::linux_backend
