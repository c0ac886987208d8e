#pragma once
// What the backend says about the system it runs on. Read-only, any thread.
#include <string>

namespace cantora::platform {

struct PlatformFacts {
    std::string name;          // device_info's and the error reports' platform ("linux")
    std::string update_target; // the update manifest's platform key ("linux-x86_64")
    // "package" (a package manager updates it), "archive" (it updates itself) or "build" (never replaced).
    std::string installation { "build" };
};

} // namespace cantora::platform
