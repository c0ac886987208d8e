#include "app/ipc_script.h"
#include "base/json.h"

namespace cantora {

namespace embedded {
extern std::string_view const ipc_protocol_js;
} // namespace embedded

namespace {

void replace_all(std::string& text, std::string_view placeholder, std::string_view value)
{
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

} // namespace

std::string ipc_script(IpcChannel const& channel, std::string const& label)
{
    std::string script(embedded::ipc_protocol_js);
    // The channel last: its own text is never searched for the other placeholders.
    replace_all(script, "__CANTORA_LABEL__", Json(label).dump());
    replace_all(script, "__CANTORA_RUNTIME__", Json(std::string(channel.runtime)).dump());
    replace_all(script, "__CANTORA_CHANNEL__", std::string("(") + std::string(channel.post) + "\n)");
    return script;
}

} // namespace cantora
