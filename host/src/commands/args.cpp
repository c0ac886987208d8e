/*
 * Reads typed values out of a command's JSON arguments and turns each mismatch into one uniform
 * error text. Every typed getter looks its key up through find, checks for absence and then the
 * JSON type, and builds failures with error, which adds the command name through invalid_args. The
 * required getters treat null as a missing key, while the optional ones treat it as no value.
 */
#include "commands/args.h"

namespace cantora::commands {

namespace {

// Words the offending value for an "invalid type" message. Scalars are shown with their value, but
// arrays and objects only by kind, which keeps large arguments out of the error. Asking for a
// string `x` and getting 5 ends in "invalid type: number `5`, expected a string".
std::string type_name(Json const& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
        return "string " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "number `" + value.dump() + "`";
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "value";
    }
}

} // namespace

std::string invalid_args(std::string_view command, std::string_view name, std::string_view what)
{
    std::string text = "invalid args `";
    text += name;
    text += "` for command `";
    text += command;
    text += "`: ";
    text += what;
    return text;
}

// The command name is copied but the JSON is held by reference, so it must outlive this object and
// the pointers that find returns.
Args::Args(std::string_view command, Json const& args)
    : m_command(command)
    , m_args(args)
{
}

std::string Args::error(std::string_view name, std::string_view what) const
{
    return invalid_args(m_command, name, what);
}

Json const* Args::find(std::string_view name) const
{
    // Arguments that are not an object act as if they had no keys: required getters report a
    // missing key and optional ones return no value.
    if (!m_args.is_object())
        return nullptr;
    auto it = m_args.find(std::string(name));
    return it == m_args.end() ? nullptr : &*it;
}

// Returns from the enclosing method when the key is absent or null, so the code after it can
// dereference the pointer. It brings its own semicolon and relies on the members error and
// m_command, so it only works inside Args methods that return an expected with a string error.
#define CANTORA_REQUIRE(value_ptr, name)                                                                               \
    if (!(value_ptr) || (value_ptr)->is_null())                                                                        \
        return std::unexpected(error(name, "command " + m_command + " missing required key " + std::string(name)));

std::expected<bool, std::string> Args::boolean(std::string_view name) const
{
    auto const* value = find(name);
    CANTORA_REQUIRE(value, name)
    if (!value->is_boolean())
        return std::unexpected(error(name, "invalid type: " + type_name(*value) + ", expected a boolean"));
    return value->get<bool>();
}

std::expected<std::string, std::string> Args::string(std::string_view name) const
{
    auto const* value = find(name);
    CANTORA_REQUIRE(value, name)
    if (!value->is_string())
        return std::unexpected(error(name, "invalid type: " + type_name(*value) + ", expected a string"));
    return value->get<std::string>();
}

std::expected<double, std::string> Args::number(std::string_view name) const
{
    auto const* value = find(name);
    CANTORA_REQUIRE(value, name)
    if (!value->is_number())
        return std::unexpected(error(name, "invalid type: " + type_name(*value) + ", expected a number"));
    // Integers are accepted too and converted; beyond 2^53 a double can no longer hold each of
    // them exactly.
    return value->get<double>();
}

std::expected<Json, std::string> Args::object(std::string_view name) const
{
    auto const* value = find(name);
    CANTORA_REQUIRE(value, name)
    if (!value->is_object())
        return std::unexpected(error(name, "invalid type: " + type_name(*value) + ", expected a map"));
    // Hands out a copy, so the result does not depend on the lifetime of the arguments.
    return *value;
}

std::expected<std::optional<std::string>, std::string> Args::optional_string(std::string_view name) const
{
    auto const* value = find(name);
    // The outer expected carries a type error and the inner optional an absent value, so callers
    // have to test both.
    if (!value || value->is_null())
        return std::optional<std::string> {};
    if (!value->is_string())
        return std::unexpected(error(name, "invalid type: " + type_name(*value) + ", expected a string"));
    return std::optional<std::string> { value->get<std::string>() };
}

std::expected<std::optional<double>, std::string> Args::optional_number(std::string_view name) const
{
    auto const* value = find(name);
    if (!value || value->is_null())
        return std::optional<double> {};
    if (!value->is_number())
        return std::unexpected(error(name, "invalid type: " + type_name(*value) + ", expected a number"));
    return std::optional<double> { value->get<double>() };
}

#undef CANTORA_REQUIRE

} // namespace cantora::commands
