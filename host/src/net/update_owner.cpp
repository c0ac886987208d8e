/*
 * Tests the package kind first, then the installer's own kind; everything else, including any
 * other kind without an installer, falls to the developer.
 */
#include "net/update_owner.h"
#include "platform/platform_facts.h"

namespace cantora::net {

UpdateOwner update_owner(std::string_view installation, platform::Installer const* installer)
{
    if (installation == platform::kPackageInstallation)
        return UpdateOwner::PackageManager;
    if (installer && installation == installer->kind())
        return UpdateOwner::Itself;
    return UpdateOwner::Developer;
}

} // namespace cantora::net
