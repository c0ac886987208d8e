#pragma once
// A system-wide hotkey. Event-loop thread only.
#include <expected>
#include <functional>
#include <string>

namespace cantora::platform {

enum class Modifier : unsigned { None = 0, Control = 1, Alt = 2, Shift = 4, Super = 8 };
constexpr Modifier operator|(Modifier a, Modifier b)
{
    return Modifier(unsigned(a) | unsigned(b));
}

// How one notation spells the modifiers.
struct ModifierNames {
    char const* control;
    char const* alt;
    char const* shift;
    char const* super;
};

// The modifiers in the order Control, Alt, Shift, Super, each followed by "+": "Ctrl+Alt+".
std::string modifier_prefix(Modifier modifiers, ModifierNames const& names);

struct Shortcut {
    Modifier modifiers { Modifier::None };
    std::string key;          // "L"
    std::string text() const; // "Ctrl+Alt+L"
    bool operator==(Shortcut const&) const = default;
};

enum class ShortcutState { Pressed, Released };

class GlobalShortcut {
public:
    virtual ~GlobalShortcut() = default;
    using Handler = std::function<void(Shortcut const&, ShortcutState)>;
    virtual std::expected<void, std::string> register_shortcut(Shortcut const& shortcut, Handler handler) = 0;
};

} // namespace cantora::platform
