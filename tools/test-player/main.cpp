// cantora-test-player: a scriptable MPRIS player for tests and demos (see --help).
#include "mpris_server.h"
#include "script.h"
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <gio/gio.h>
#include <glib-unix.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Handed to the stdin handler as its user pointer. The loop and the server are owned by main.
struct App {
    test_player::Options options;
    GMainLoop* loop { nullptr };
    test_player::MprisServer* server { nullptr };
    std::string pending; // a partial line from standard input
};

void answer(std::string const& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    // Standard output is block-buffered on a pipe, so without the flush a driving test would wait
    // for a reply that is still in the buffer.
    std::fflush(stdout);
}

void run_line(App& app, std::string line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return;
    auto effect = test_player::apply_line(app.options.state, line);
    if (!effect) {
        answer("error " + effect.error());
        return;
    }
    // The reply goes out before the signals and before a hang, so the driver knows the line was
    // taken even while the player is stuck.
    answer("ok " + line);
    app.server->publish(*effect);
    if (effect->hang_seconds > 0)
        g_usleep(gulong(effect->hang_seconds * 1e6)); // method calls wait meanwhile, like a hung player
    if (effect->quit)
        g_main_loop_quit(app.loop);
}

// Collects input and runs each complete line. After "a\nb" it runs "a" and keeps "b" until its
// newline comes. At end of input read returns 0, which falls through to the quit below; an
// unfinished line is then not run.
gboolean on_stdin(GIOChannel*, GIOCondition condition, void* app_pointer)
{
    auto& app = *static_cast<App*>(app_pointer);
    if (condition & G_IO_IN) {
        char buffer[4096];
        // One plain read: what has arrived so far, without waiting for a full buffer.
        auto count = read(0, buffer, sizeof buffer);
        if (count > 0) {
            app.pending.append(buffer, std::size_t(count));
            for (auto end = app.pending.find('\n'); end != std::string::npos; end = app.pending.find('\n')) {
                auto line = app.pending.substr(0, end);
                app.pending.erase(0, end + 1);
                run_line(app, line);
            }
            return G_SOURCE_CONTINUE;
        }
        // A signal interrupted the read; the watch stays and the next dispatch tries again.
        if (count < 0 && errno == EINTR)
            return G_SOURCE_CONTINUE;
    }
    // End of input: the test that drove us is done.
    g_main_loop_quit(app.loop);
    return G_SOURCE_REMOVE;
}

// Dispatched by the main loop and not in signal context, so calling GLib here is allowed. During a
// hang it has to wait as well.
gboolean on_signal(void* loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    App app;
    auto options = test_player::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        // Help text arrives through the error path too, but goes to standard output with status 0;
        // a real error goes to standard error with status 2.
        bool help = argc > 1 && std::string(argv[1]) == "--help";
        std::fputs(options.error().c_str(), help ? stdout : stderr);
        std::fputs("\n", help ? stdout : stderr);
        return help ? 0 : 2;
    }
    app.options = std::move(*options);
    app.loop = g_main_loop_new(nullptr, FALSE);

    test_player::MprisServer server(app.options, app.loop);
    app.server = &server;
    // Only asks for the name; the bus callbacks run once the loop below is running.
    server.start();

    GIOChannel* input = nullptr;
    // Optional because end of input quits the player: started with an empty standard input, it
    // would otherwise end at once.
    if (app.options.read_stdin) {
        input = g_io_channel_unix_new(0);
        g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &on_stdin, &app);
    }
    g_unix_signal_add(SIGTERM, &on_signal, app.loop);
    g_unix_signal_add(SIGINT, &on_signal, app.loop);

    g_main_loop_run(app.loop);
    // Drops main's own reference; the watch holds another.
    if (input)
        g_io_channel_unref(input);
    g_main_loop_unref(app.loop);
    return 0;
}
