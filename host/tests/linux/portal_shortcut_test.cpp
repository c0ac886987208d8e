// The lock shortcut through the desktop portal's GlobalShortcuts (a stub portal on a private session bus): the
// binding the desktop sees, presses and releases, a refusal, and which way DesktopGlobalShortcut takes on each
// kind of session.
#include "linux/overlay_gtk_env.h"
#include "linux/portal_stub.h"
#include "platform/linux/desktop_global_shortcut.h"
#include "platform/linux/portal_global_shortcut.h"
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::platform;
using namespace cantora::platform::linux_backend;
using cantora::portal_tests::PortalStub;
using cantora::portal_tests::PrivateSessionBus;
using testing_env::spin_until;

namespace {

// Test cases register this one combination; the portal spells it CTRL+ALT+l.
Shortcut const kLock { Modifier::Control | Modifier::Alt, "L" };

// On a bus of its own, so whether the machine has a real desktop portal changes nothing.
class PortalShortcut : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one gets its own daemon. The bus
    // starts first so that DBUS_SESSION_BUS_ADDRESS already names it when gtk_ready runs.
    void SetUp() override
    {
        m_bus = PrivateSessionBus::start();
        ASSERT_TRUE(m_bus) << "dbus-daemon did not start";
        if (!testing_env::gtk_ready())
            GTEST_SKIP() << "needs a display (scripts/headless)";
    }
    // Destroying this ends the daemon and restores the address, so locals of a test body such as
    // the stub and the shortcut are gone by then.
    std::unique_ptr<PrivateSessionBus> m_bus;
};

// Needs neither a bus nor a display. The expected strings pin the mapping: a letter becomes lower
// case, Super is written LOGO, and a function key keeps its name.
TEST(PortalTrigger, NamesModifiersTheWayTheShortcutsSpecificationDoes)
{
    EXPECT_EQ(portal_trigger(kLock), "CTRL+ALT+l");
    EXPECT_EQ(portal_trigger({ Modifier::Shift | Modifier::Super, "F5" }), "SHIFT+LOGO+F5");
}

// Walks the whole exchange: registering opens a session, the bind request reaches the stub, and
// the stub's signals come back as states.
TEST_F(PortalShortcut, BindsTheLockInAPortalSessionAndReportsItsPresses)
{
    ASSERT_FALSE(PortalGlobalShortcut::available()) << "an earlier test left a portal on the bus";
    auto portal = PortalStub::start();
    ASSERT_TRUE(portal);
    ASSERT_TRUE(PortalGlobalShortcut::available());

    std::vector<std::string> failures;
    std::vector<ShortcutState> seen;
    PortalGlobalShortcut shortcut(
        { "lock-overlay", "Lock or unlock the lyrics" }, [&](std::string const& why) { failures.push_back(why); });
    // Success here only means that the request is under way. The binding arrives later over the
    // bus, hence the wait for the stub to record it.
    ASSERT_TRUE(shortcut.register_shortcut(kLock, [&](Shortcut const& s, ShortcutState state) {
        EXPECT_EQ(s, kLock);
        seen.push_back(state);
    }));
    ASSERT_TRUE(spin_until([&] { return !portal->bound().empty(); }));
    auto bound = portal->bound();
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].id, "lock-overlay");
    EXPECT_EQ(bound[0].description, "Lock or unlock the lyrics");
    EXPECT_EQ(bound[0].preferred_trigger, "CTRL+ALT+l");
    // A match at position 0 shows that the binding was made with a session handle, not with the
    // request path the call returned.
    EXPECT_TRUE(bound[0].session.find("/org/freedesktop/portal/desktop/session/") == 0) << bound[0].session;

    // One press emits Activated and then Deactivated, so exactly two states are expected, in that
    // order.
    portal->press("lock-overlay");
    ASSERT_TRUE(spin_until([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector { ShortcutState::Pressed, ShortcutState::Released }));
    // This id was never bound, yet the stub sends it under the session of the one binding, so only
    // a check of the id can keep it out.
    portal->press("another-app-shortcut");
    // A signal that must be ignored gives nothing to wait for, so the test allows a fixed time for
    // it to arrive.
    testing_env::spin_for(std::chrono::milliseconds(200));
    EXPECT_EQ(seen.size(), 2u);
    // The streamed part is evaluated only when the expectation fails, so front() is not reached on
    // an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// The second start gives up as soon as the bus denies it the name, and its thread has been joined
// by the time null is returned.
TEST_F(PortalShortcut, AStubThatFindsAPortalOnTheBusFailsAndLeavesNothingRunning)
{
    auto first = PortalStub::start();
    ASSERT_TRUE(first);
    EXPECT_FALSE(PortalStub::start()) << "the name is taken";
    ASSERT_TRUE(PortalGlobalShortcut::available()) << "the first still answers";
}

// The stub refuses every request, and creating the session is the first of them, so the expected
// message speaks of the session.
TEST_F(PortalShortcut, ARefusedBindingSaysSoOnce)
{
    auto portal = PortalStub::start(/*refuse=*/true);
    ASSERT_TRUE(portal);
    std::vector<std::string> failures;
    PortalGlobalShortcut shortcut({ "lock-overlay", "Lock" }, [&](std::string const& why) { failures.push_back(why); });
    // Registration still succeeds, since the refusal comes later and is reported through the
    // failure callback.
    ASSERT_TRUE(shortcut.register_shortcut(kLock, [](Shortcut const&, ShortcutState) {}));
    ASSERT_TRUE(spin_until([&] { return !failures.empty(); }));
    // Leaves time for a second report, which the exact count below would catch.
    testing_env::spin_for(std::chrono::milliseconds(200));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "the desktop portal's shortcut session was refused by the desktop portal");
}

struct SessionCase {
    // Becomes the test's name, so it may hold only characters GoogleTest accepts there, with no
    // spaces.
    char const* what;
    SessionKind session;
    bool portal_runs;
    bool portal_binds; // else the X11 grab takes it
    // Whether the user is to be told that the shortcut works only with the focus.
    bool notice;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface
// rather than TestWithParam.
class DesktopShortcutWay : public PortalShortcut, public ::testing::WithParamInterface<SessionCase> { };

TEST_P(DesktopShortcutWay, TakesThePortalOnlyOnWaylandAndSaysSoOnlyWhenNeitherWorks)
{
    auto const& c = GetParam();
    std::unique_ptr<PortalStub> portal = c.portal_runs ? PortalStub::start() : nullptr;
    // A stub that failed to start stops the test here, before the null pointer is used below.
    ASSERT_EQ(bool(portal), c.portal_runs);
    std::vector<std::string> notices;
    {
        // The inner scope destroys the shortcut before the checks, so notices from its whole life
        // are counted.
        DesktopGlobalShortcut shortcut(c.session, [&](std::string const& line) { notices.push_back(line); });
        ASSERT_TRUE(shortcut.register_shortcut(kLock, [](Shortcut const&, ShortcutState) {}));
        if (c.portal_binds) {
            EXPECT_TRUE(spin_until([&] { return !portal->bound().empty(); }));
        } else {
            testing_env::spin_for(std::chrono::milliseconds(200));
        }
    }
    // Covers X11 with a portal running: the portal is there, but must have been left alone.
    if (portal && !c.portal_binds) {
        EXPECT_TRUE(portal->bound().empty());
    }
    EXPECT_EQ(!notices.empty(), c.notice) << (notices.empty() ? "" : notices.front());
    if (c.notice) {
        EXPECT_TRUE(notices.front().contains("works only while a Cantora window has the focus")) << notices.front();
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, DesktopShortcutWay,
    ::testing::Values(SessionCase { "X11", SessionKind::X11, false, false, false },
        SessionCase { "X11WithAPortal", SessionKind::X11, true, false, false },
        SessionCase { "WaylandWithThePortal", SessionKind::Wayland, true, true, false },
        SessionCase { "WaylandWithoutAPortal", SessionKind::Wayland, false, false, true }),
    [](auto const& info) { return std::string(info.param.what); });

} // namespace
