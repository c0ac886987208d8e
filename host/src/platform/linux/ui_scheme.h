#pragma once
// The application's own origin: a secure custom URI scheme that serves the embedded interface document
// with the content-security policy as a response header. Event-loop thread.
#include <string>
#include <string_view>

typedef struct _WebKitWebContext WebKitWebContext;

namespace cantora::platform::linux_backend {

inline constexpr char const* kUiScheme = "cantora-app";
inline constexpr char const* kUiOrigin = "cantora-app://localhost";

// The MIME type for a file name, by its extension.
std::string mime_type_for(std::string_view path);
// The resource path of a request path ("/" -> index.html); empty when the path tries to leave the bundle.
std::string resource_path_for(std::string_view request_path);

void register_ui_scheme(WebKitWebContext* context, std::string csp);

} // namespace cantora::platform::linux_backend
