#pragma once
// The script each window's document gets at start: the IPC protocol (app/ipc.js) around the backend's
// channel shim. Pure, any thread.
#include <string>
#include <string_view>

namespace cantora {

// `channel` is a JavaScript expression giving the backend's post function (or null).
std::string ipc_script(std::string_view channel, std::string const& label);

} // namespace cantora
