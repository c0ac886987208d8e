#pragma once
// The local_lyrics command: the user's own lyrics for a track, read on threads of its own (FileReadingQueue).
#include "base/host_context.h"
#include "commands/command_table.h"

namespace cantora::lyrics {

// Answers no candidates on a host without local files.
void register_local_lyrics(commands::CommandTable& table, HostContext& context);

} // namespace cantora::lyrics
