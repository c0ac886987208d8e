#pragma once
// WebKitGTK's channel shim for the IPC script: webkit_channel.js, embedded at build time.
#include <string_view>

namespace cantora::embedded {
extern std::string_view const webkit_channel_js;
} // namespace cantora::embedded
