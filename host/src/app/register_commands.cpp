/*
 * Fills the command table the router looks names up in, by calling each area's registration
 * function. The context, demo clock and overlay control are handed on by reference, and handlers
 * may keep them, as the autostart and host commands do with the context, so they must outlive the
 * table.
 */
#include "app/register_commands.h"
#include "app/autostart_commands.h"
#include "app/device_info.h"
#include "lyrics/local_lyrics_command.h"
#include "now_playing/commands.h"
#include "now_playing/demo_clock_command.h"
#include "now_playing/player_command.h"
#include "overlay/overlay_commands.h"
#include "session/session_commands.h"

namespace cantora::commands {

// The same demo clock goes to now_playing, player_command and demo_set, so the three work on one
// clock.
void register_commands(
    CommandTable& table, HostContext& context, now_playing::DemoClock& demo, overlay::OverlayControl& overlay)
{
    register_host_commands(table, context);                     // device_info, main_show
    now_playing::register_commands(table, context, demo);       // now_playing
    now_playing::register_player_command(table, context, demo); // player_command
    now_playing::register_demo_set(table, context, demo);       // demo_set
    now_playing::register_players_follow(table, context);       // players_follow
    // overlay_status, overlay_set_visible, overlay_set_locked, tray_set_labels
    overlay::register_commands(table, overlay, context.windows, context.web_engine);
    session::register_commands(table, context);    // session_load, session_save, session_clear
    lyrics::register_local_lyrics(table, context); // local_lyrics
    register_autostart_commands(table, context);   // autostart_status, autostart_set
}

} // namespace cantora::commands
