#pragma once
// What the documents stored in local storage reaches the disk before the process ends. WebKit's network
// process commits local storage some 500 ms after a change, and at once when the web process that made it
// is gone; a process that ends in between loses the change. Event-loop thread, once, at the end.
#include <chrono>
#include <string>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;

namespace cantora::platform::linux_backend {

// Hides the views' windows, ends their web process and turns the main loop until WebKit has closed the
// local-storage databases under `storage_dir` (the website data manager's base data directory), or
// `limit` has passed.
void persist_web_storage(
    std::vector<WebKitWebView*> const& views, std::string const& storage_dir, std::chrono::milliseconds limit);

} // namespace cantora::platform::linux_backend
