/*
 * Looks for marker files beside the executable, symlinks resolved first, and falls back to "build"
 * when the folder cannot be resolved or neither marker fits.
 */
#include "platform/linux/installation_kind.h"
#include "platform/linux/archive_installer.h"
#include <filesystem>
#include <fstream>

namespace cantora::platform::linux_backend {

std::string installation_kind(std::string const& executable)
{
    std::error_code error;
    auto folder = std::filesystem::weakly_canonical(executable, error).parent_path();
    if (error)
        return "build";
    std::ifstream kind_file(folder / kInstallationKindFile);
    std::string kind;
    // The whole first line has to match: "package " with a trailing space falls through to the
    // marker check.
    if (kind_file && std::getline(kind_file, kind) && kind == "package")
        return "package";
    if (std::filesystem::is_regular_file(folder / kInstallationMarker, error))
        return "archive";
    return "build";
}

} // namespace cantora::platform::linux_backend
