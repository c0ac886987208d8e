// What the app writes to standard error while a user closes its main window: nothing but its own one-line
// notices. Needs a display and a session bus (scripts/headless).
#include "linux/driven_app.h"
#include "linux/x11_probe.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

// GLib's and GTK's own complaints ("Gdk-CRITICAL **", "GLib-GIO-WARNING **").
std::vector<std::string> library_complaints(std::string const& text)
{
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.contains("-CRITICAL **") || line.contains("-WARNING **"))
            found.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return found;
}

} // namespace

TEST(StandardError, ClosingTheMainWindowWritesNoLibraryComplaints)
{
    if (!std::getenv("DISPLAY") || !std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "needs a display and a session bus: run inside scripts/headless";
    auto started = DrivenApp::start(Profile::new_user, Launch::by_test);
    ASSERT_TRUE(started) << started.error();
    auto& app = **started;
    std::optional<X11Window> main;
    ASSERT_TRUE(wait_until([&] { return (main = find_window_by_role("main")) && main->viewable; }));

    // With the overlay up and locked, as a user who sings along has it.
    ASSERT_EQ(app.invoke("main", "overlay_set_visible", Json { { "visible", true } }), Json({ { "ok", nullptr } }));
    ASSERT_EQ(app.invoke("main", "overlay_set_locked", Json { { "locked", true } }), Json({ { "ok", nullptr } }));
    EXPECT_TRUE(wait_until([&] {
        auto overlay = find_window_by_role("overlay");
        return overlay && overlay->viewable && overlay->override_redirect;
    }));

    ASSERT_TRUE(request_close(*main));
    // No tray host runs in this session: closing the main window quits, and the app says why in one line.
    auto status = app.wait_for_end();
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(app.standard_error().contains("closing the main window quits Cantora")) << app.standard_error();
    EXPECT_EQ(library_complaints(app.standard_error()), std::vector<std::string> {}) << app.standard_error();
}
