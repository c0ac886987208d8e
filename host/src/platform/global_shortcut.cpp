/*
 * Spells a shortcut as text, modifiers first in a fixed order, then the key.
 */
#include "platform/global_shortcut.h"

namespace cantora::platform {

std::string modifier_prefix(Modifier modifiers, ModifierNames const& names)
{
    std::string out;
    // Each modifier is its own bit, so the mask tests one at a time; None yields an empty prefix.
    auto has = [modifiers](Modifier m) { return (unsigned(modifiers) & unsigned(m)) != 0; };
    for (auto [modifier, name] : { std::pair { Modifier::Control, names.control }, { Modifier::Alt, names.alt },
             { Modifier::Shift, names.shift }, { Modifier::Super, names.super } })
        if (has(modifier))
            out += std::string(name) + "+";
    return out;
}

std::string Shortcut::text() const
{
    return modifier_prefix(modifiers, { "Ctrl", "Alt", "Shift", "Super" }) + key;
}

} // namespace cantora::platform
