#pragma once
// The installation kinds a backend names in PlatformFacts::installation (base/platform_services.h), by
// where the program lies. Any thread.
#include <string_view>

namespace cantora::platform {

inline constexpr std::string_view kPackageInstallation = "package"; // a package manager's copy
inline constexpr std::string_view kArchiveInstallation = "archive"; // a release archive's, which replaces itself
inline constexpr std::string_view kBuildInstallation = "build";     // a build tree

} // namespace cantora::platform
