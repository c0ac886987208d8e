#pragma once
// How this copy of Cantora was installed, from the folder that holds the executable: "package" (a package
// manager owns it: the folder carries `installation-kind` saying so), "archive" (unpacked from the signed
// release archive: the folder carries the installation marker; it updates itself) or "build" (a build tree,
// never replaced). Any thread.
#include <string>

namespace cantora::platform::linux_backend {

inline constexpr char const* kInstallationKindFile = "installation-kind";

std::string installation_kind(std::string const& executable);

} // namespace cantora::platform::linux_backend
