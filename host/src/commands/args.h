#pragma once
// Decoding of command arguments before a command body runs. Every error begins
// "invalid args `<name>` for command `<command>`: " followed by what was wrong.
#include "base/json.h"
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace cantora::commands {

class Args {
public:
    Args(std::string_view command, Json const& args);

    std::expected<bool, std::string> boolean(std::string_view name) const;
    std::expected<std::string, std::string> string(std::string_view name) const;
    std::expected<double, std::string> number(std::string_view name) const;
    std::expected<Json, std::string> object(std::string_view name) const;
    // Absent or null -> std::nullopt; present with the wrong type -> error.
    std::expected<std::optional<std::string>, std::string> optional_string(std::string_view name) const;
    std::expected<std::optional<double>, std::string> optional_number(std::string_view name) const;

    std::string error(std::string_view name, std::string_view what) const;
    Json const* find(std::string_view name) const;

private:
    std::string m_command;
    Json const& m_args;
};

// The same rules for a field of a nested object argument (for example `labels.show`).
std::string invalid_args(std::string_view command, std::string_view name, std::string_view what);

} // namespace cantora::commands
