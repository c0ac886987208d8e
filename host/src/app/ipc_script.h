#pragma once
// The script each window's document gets at start: the IPC protocol (app/ipc.js) around the backend's
// channel shim. Pure, any thread.
#include <string>
#include <string_view>

namespace cantora {

// The backend's part of the script.
struct IpcChannel {
    std::string_view post;    // a JavaScript expression giving the post function (or null)
    std::string_view runtime; // the backend's name for itself in error reports ("cantora-webkit")
};

std::string ipc_script(IpcChannel const& channel, std::string const& label);

} // namespace cantora
