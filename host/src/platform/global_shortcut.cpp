#include "platform/global_shortcut.h"

namespace cantora::platform {

std::string Shortcut::text() const
{
    std::string out;
    auto has = [this](Modifier m) { return (unsigned(modifiers) & unsigned(m)) != 0; };
    if (has(Modifier::Control))
        out += "Ctrl+";
    if (has(Modifier::Alt))
        out += "Alt+";
    if (has(Modifier::Shift))
        out += "Shift+";
    if (has(Modifier::Super))
        out += "Super+";
    return out + key;
}

} // namespace cantora::platform
