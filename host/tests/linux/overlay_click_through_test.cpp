// Clicks typed with xdotool on a locked overlay reach the window below it, and on an unlocked overlay
// reach the overlay, with no window manager and under openbox (which frames undecorated windows).
#include "linux/overlay_gtk_env.h"
#include "linux/x11_probe.h"
#include "platform/linux/x11_overlay_input.h"
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace cantora;
using app_tests::find_window_by_role;
using platform::linux_backend::set_click_through;
using testing_env::run_program;
using testing_env::spin_until;

namespace {

enum class WindowManager { None, Openbox };

std::string supporting_wm()
{
    gchar* out = nullptr;
    if (!g_spawn_command_line_sync("xprop -root _NET_SUPPORTING_WM_CHECK", &out, nullptr, nullptr, nullptr))
        return {};
    std::string text = out ? out : "";
    g_free(out);
    auto at = text.find("window id # ");
    return at == std::string::npos ? std::string() : text.substr(at + 12);
}

bool window_manager_running()
{
    auto id = supporting_wm();
    // A WM that exited leaves its property behind; its check window is gone then.
    return !id.empty() && run_program({ "xwininfo", "-id", id.substr(0, id.find_first_of(" \n")) }) == 0;
}

struct CountingWindow {
    GtkWidget* window { nullptr };
    int clicks { 0 };

    CountingWindow(char const* role, bool overlay, int x, int y, int width, int height)
    {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_role(GTK_WINDOW(window), role);
        gtk_window_set_default_size(GTK_WINDOW(window), width, height);
        if (overlay) {
            // The overlay's window-table entry: undecorated, on top, out of the taskbar, never focused.
            gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
            gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
            gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
            gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), TRUE);
            gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
            gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
            gtk_widget_set_size_request(window, width, height);
            if (auto* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
                gtk_widget_set_visual(window, visual);
        }
        gtk_window_move(GTK_WINDOW(window), x, y);
        gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK);
        g_signal_connect(window, "button-press-event",
            G_CALLBACK(+[](GtkWidget*, GdkEvent* event, gpointer data) -> gboolean {
                // Quick successive clicks also bring a double-click event; count presses only.
                if (event->type == GDK_BUTTON_PRESS)
                    ++static_cast<CountingWindow*>(data)->clicks;
                return TRUE;
            }),
            this);
    }
    ~CountingWindow() { gtk_widget_destroy(window); }
};

class OverlayClickThroughTest : public ::testing::TestWithParam<WindowManager> {
protected:
    GPid m_openbox {};

    void SetUp() override
    {
        if (!testing_env::gtk_ready())
            GTEST_SKIP() << "needs an X display (scripts/headless)";
        bool running = window_manager_running();
        if (GetParam() == WindowManager::None && running)
            GTEST_SKIP() << "a window manager is running on this display";
        if (GetParam() == WindowManager::Openbox && !running) {
            char const* argv[] = { "openbox", "--sm-disable", nullptr };
            ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL
                    | G_SPAWN_STDERR_TO_DEV_NULL),
                nullptr, nullptr, &m_openbox, nullptr));
            ASSERT_TRUE(spin_until(window_manager_running)) << "openbox did not start";
        }
    }
    void TearDown() override
    {
        if (m_openbox) {
            kill(m_openbox, SIGTERM);
            waitpid(m_openbox, nullptr, 0);
            g_spawn_close_pid(m_openbox);
        }
    }

    // Shows the window and waits until the X server has it viewable, and the overlay at its place, unmanaged
    // when locked and (under a window manager) framed again when not.
    void show_at(GtkWidget* window, int x = -1, int y = -1, bool locked = false)
    {
        gtk_widget_show_all(window);
        wait_viewable(window, x, y, locked);
    }

    // Waits for the same after a lock change of the shown overlay, which remaps it by itself.
    void wait_viewable(GtkWidget* window, int x = -1, int y = -1, bool locked = false)
    {
        std::string role = gtk_window_get_role(GTK_WINDOW(window));
        bool overlay = x >= 0;
        bool framing = GetParam() == WindowManager::Openbox;
        std::optional<app_tests::X11Window> seen;
        EXPECT_TRUE(spin_until([&] {
            seen = find_window_by_role(role);
            return seen && seen->viewable
                && (!overlay
                    || (seen->x == x && seen->y == y && seen->override_redirect == locked
                        && (locked || !framing || seen->framed)));
        })) << role
            << (seen ? " at " + std::to_string(seen->x) + "," + std::to_string(seen->y)
                           + (seen->viewable ? " viewable" : " not viewable")
                           + (seen->override_redirect ? " unmanaged" : " managed")
                     : std::string(" not found"));
    }

    // Clicks the middle of the overlay and answers who got the click.
    static std::string click(CountingWindow& overlay, CountingWindow& below)
    {
        overlay.clicks = below.clicks = 0;
        EXPECT_EQ(run_program({ "xdotool", "mousemove", "960", "915", "click", "1" }), 0);
        spin_until([&] { return overlay.clicks + below.clicks > 0; }, std::chrono::seconds(5));
        testing_env::spin_for(std::chrono::milliseconds(50));
        if (overlay.clicks == 1 && below.clicks == 0)
            return "overlay";
        if (below.clicks == 1 && overlay.clicks == 0)
            return "below";
        return "overlay " + std::to_string(overlay.clicks) + ", below " + std::to_string(below.clicks);
    }
};

} // namespace

TEST_P(OverlayClickThroughTest, LockedOverlayLetsClicksThroughUnlockedTakesThem)
{
    CountingWindow below("below", false, 100, 50, 1600, 1000);
    CountingWindow overlay("overlay", true, 460, 830, 1000, 170);
    show_at(below.window);
    show_at(overlay.window, 460, 830);

    EXPECT_EQ(click(overlay, below), "overlay") << "unlocked";

    set_click_through(overlay.window, true);
    wait_viewable(overlay.window, 460, 830, true);
    EXPECT_EQ(click(overlay, below), "below") << "locked while shown";
    // That click focused (and under a window manager raised) the window below; the overlay stays on top.
    EXPECT_EQ(click(overlay, below), "below") << "locked, second click";

    set_click_through(overlay.window, false);
    wait_viewable(overlay.window, 460, 830);
    EXPECT_EQ(click(overlay, below), "overlay") << "unlocked while shown";

    gtk_widget_hide(overlay.window);
    set_click_through(overlay.window, true);
    show_at(overlay.window, 460, 830, true);
    EXPECT_EQ(click(overlay, below), "below") << "locked while hidden, then shown";

    gtk_widget_hide(overlay.window);
    show_at(overlay.window, 460, 830, true);
    EXPECT_EQ(click(overlay, below), "below") << "hidden and shown again, still locked";

    set_click_through(overlay.window, false);
    wait_viewable(overlay.window, 460, 830);
    EXPECT_EQ(click(overlay, below), "overlay") << "unlocked again";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OverlayClickThroughTest,
    ::testing::Values(WindowManager::None, WindowManager::Openbox), [](auto const& info) {
        return info.param == WindowManager::None ? std::string("NoWindowManager") : std::string("Openbox");
    });
