/*
 * Keeps the commands in a map ordered by name, where adding a name again replaces its earlier
 * entry.
 */
#include "commands/command_table.h"

namespace cantora::commands {

void CommandTable::add(std::string name, RunsOn runs_on, Handler handler, RunsInline runs_inline)
{
    m_commands.insert_or_assign(std::move(name), Command { runs_on, std::move(handler), std::move(runs_inline) });
}

void CommandTable::add_async(std::string name, AsyncHandler handler)
{
    // Only the async member is filled; handler and runs_inline stay empty, so a caller must look
    // at runs_on before calling either.
    m_commands.insert_or_assign(std::move(name), Command { RunsOn::OwnThreads, {}, {}, std::move(handler) });
}

Command const* CommandTable::find(std::string_view name) const
{
    auto it = m_commands.find(name);
    return it == m_commands.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandTable::names() const
{
    std::vector<std::string> out;
    for (auto const& [name, command] : m_commands)
        out.push_back(name);
    return out;
}

} // namespace cantora::commands
