#include "net/update_owner.h"

namespace cantora::net {

UpdateOwner update_owner(std::string_view installation, platform::Installer const* installer)
{
    if (installation == "package")
        return UpdateOwner::PackageManager;
    if (installer && installation == installer->kind())
        return UpdateOwner::Itself;
    return UpdateOwner::Developer;
}

} // namespace cantora::net
