/*
 * Checks how the session type and the Wayland display name together select X11 or Wayland, and
 * that the selected kind decides whether a notice about the shortcut is given. All inputs are
 * passed as arguments, so the tests need neither a display nor changes to the environment.
 */
#include "platform/linux/session_kind.h"
#include <gtest/gtest.h>

using namespace cantora::platform::linux_backend;

TEST(SessionKind, TheSessionTypeDecidesAndAWaylandDisplayOtherwise)
{
    struct Case {
        char const* session_type;
        char const* wayland_display;
        SessionKind expected;
    };
    // Null stands for an unset variable: without a type "wayland-0" gives Wayland, and with both
    // unset the result is X11.
    Case const cases[] = {
        { "wayland", "wayland-0", SessionKind::Wayland },
        { "wayland", nullptr, SessionKind::Wayland },
        { "x11", "wayland-0", SessionKind::X11 }, // a nested compositor in an X11 session
        { "tty", nullptr, SessionKind::X11 },
        { nullptr, "wayland-0", SessionKind::Wayland },
        { "", "wayland-1", SessionKind::Wayland },
        { nullptr, "", SessionKind::X11 },
        { nullptr, nullptr, SessionKind::X11 },
    };
    // Nulls are replaced in the message because a null char pointer must not be streamed.
    for (auto const& c : cases)
        EXPECT_EQ(session_kind(c.session_type, c.wayland_display), c.expected)
            << (c.session_type ? c.session_type : "(unset)") << " / "
            << (c.wayland_display ? c.wayland_display : "(unset)");
}

TEST(SessionKind, OnlyAWaylandSessionGetsTheShortcutNotice)
{
    EXPECT_EQ(shortcut_session_notice(SessionKind::X11, "Ctrl+Alt+L"), "");
    auto notice = shortcut_session_notice(SessionKind::Wayland, "Ctrl+Alt+L");
    EXPECT_TRUE(notice.starts_with(
        "this is a Wayland session: the shortcut Ctrl+Alt+L works only while a Cantora window has the focus"))
        << notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos) << "one line";
}
