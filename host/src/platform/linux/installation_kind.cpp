/*
 * Tells the three kinds of installation apart by the files beside the resolved executable, taking
 * the package file first, then the archive marker, and a build tree when neither fits.
 */
#include "platform/linux/installation_kind.h"
#include "platform/linux/archive_installer.h"
#include "platform/platform_facts.h"
#include <filesystem>
#include <fstream>

namespace cantora::platform::linux_backend {

std::string installation_kind(std::string const& executable)
{
    std::error_code error;
    auto folder = std::filesystem::weakly_canonical(executable, error).parent_path();
    if (error)
        return std::string(kBuildInstallation);
    std::ifstream kind_file(folder / kInstallationKindFile);
    std::string kind;
    // Just the first line counts and must match exactly; anything else falls through to the
    // marker.
    if (kind_file && std::getline(kind_file, kind) && kind == kPackageInstallation)
        return std::string(kPackageInstallation);
    if (std::filesystem::is_regular_file(folder / kInstallationMarker, error))
        return std::string(kArchiveInstallation);
    return std::string(kBuildInstallation);
}

} // namespace cantora::platform::linux_backend
