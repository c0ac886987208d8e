#pragma once
// Who updates this copy of the program, by its installation kind: a package manager updates its own
// copies, a copy the platform's installer knows how to replace updates itself, and the developer owns a
// build tree. The one rule behind the update checks, the installs and the clean-up of failed installs.
// Pure function, any thread.
#include "platform/installer.h"
#include <string_view>

namespace cantora::net {

enum class UpdateOwner {
    PackageManager, // "package": the updater stays off
    Itself,         // the installer's own kind ("archive"): checks, downloads and installs
    Developer,      // a build tree: checks only, never replaced
};

// `installer` may be null (the platform has none).
UpdateOwner update_owner(std::string_view installation, platform::Installer const* installer);

} // namespace cantora::net
