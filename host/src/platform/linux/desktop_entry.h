#pragma once
// What desktop entries (menu, URL handlers, autostart) share. Pure functions, any thread.
#include <string>

namespace cantora::platform::linux_backend {

// Desktop-entry Exec quoting: the path in double quotes with ", `, $ and \ escaped.
std::string quote_exec(std::string const& path);
// A desktop-entry string value (TryExec, Name): backslash and line breaks escaped.
std::string escape_value(std::string const& text);

} // namespace cantora::platform::linux_backend
