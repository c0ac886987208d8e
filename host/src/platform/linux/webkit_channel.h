#pragma once
// WebKitGTK's part of the IPC script: the channel shim webkit_channel.js (embedded at build time) and the
// name the documents report for this host.
#include "app/ipc_script.h"
#include <string_view>

namespace cantora::embedded {
extern std::string_view const webkit_channel_js;
} // namespace cantora::embedded

namespace cantora::platform::linux_backend {

inline IpcChannel webkit_ipc_channel()
{
    return { embedded::webkit_channel_js, "cantora-webkit" };
}

} // namespace cantora::platform::linux_backend
