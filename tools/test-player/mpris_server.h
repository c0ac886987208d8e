#pragma once
// Exports the scripted player on the session bus as an MPRIS player. Main-loop thread only.
#include "script.h"
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusNodeInfo GDBusNodeInfo;
typedef struct _GMainLoop GMainLoop;

namespace test_player {

// Main-loop thread only: GDBus dispatches the player's calls there.
class MprisServer {
public:
    MprisServer(Options& options, GMainLoop* loop);
    ~MprisServer();

    // Asks for the bus name; prints "ready <bus name>" once it is ours.
    void start();
    // Tells listeners what a script line changed.
    void publish(Effect const& effect);

private:
    static void on_bus_acquired(GDBusConnection* connection, char const* name, void* self);
    static void on_name_acquired(GDBusConnection* connection, char const* name, void* self);
    static void on_name_lost(GDBusConnection* connection, char const* name, void* self);

    void register_objects();
    void unregister_objects();
    void emit_player_changed(std::initializer_list<char const*> names);
    void emit_seeked();

    friend struct ServerCallbacks;

    Options& m_options;
    GMainLoop* m_loop;
    std::string m_bus_name;
    unsigned m_owner_id { 0 };
    GDBusConnection* m_connection { nullptr };
    GDBusNodeInfo* m_node { nullptr };
    unsigned m_root_id { 0 };
    unsigned m_player_id { 0 };
};

} // namespace test_player
