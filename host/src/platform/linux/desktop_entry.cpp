/*
 * Escapes text for desktop entry lines in a single pass, so the backslashes it adds are not
 * escaped again themselves.
 */
#include "platform/linux/desktop_entry.h"

namespace cantora::platform::linux_backend {

std::string quote_exec(std::string const& path)
{
    std::string out = "\"";
    for (char c : path) {
        // For example, a$b comes out as "a\$b", quotes included.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string escape_value(std::string const& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

} // namespace cantora::platform::linux_backend
