#pragma once
#include "base/host_context.h"
#include "commands/command_table.h"
#include "now_playing/reader.h"

namespace cantora::now_playing {

// `now_playing`: one reading on the worker pool.
class DemoClock;

void register_commands(commands::CommandTable& table, HostContext& context, DemoClock& demo);

// Which players the readings follow, as players_follow last set it.
Followed followed(HostContext const& context);

// `players_follow` {all}: follow every player, or only Spotify and Apple Music; the next reading follows at once.
void register_players_follow(commands::CommandTable& table, HostContext& context);

} // namespace cantora::now_playing
