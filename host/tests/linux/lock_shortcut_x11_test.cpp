// Ctrl+Alt+L typed with xdotool on the test's X server reaches the overlay lock, also with CapsLock
// and NumLock on.
#include "fakes/overlay_fakes.h"
#include "linux/overlay_gtk_env.h"
#include "overlay/lock_shortcut.h"
#include "platform/linux/keybinder_shortcut.h"
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;
using testing_env::run_program;
using testing_env::spin_until;

namespace {

// Types real key presses with xdotool on an X display and checks how the overlay lock answers.
// register_lock_shortcut ties an OverlayControl to a KeybinderShortcut, and the fake host records
// the events the control publishes. The effect of a press arrives later through the event loop, so
// the tests spin until the expected state shows. CapsLock and NumLock belong to the X server and
// outlive a test, so the fixture turns them off before and after each of its cases.
GdkKeymap* keymap()
{
    return gdk_keymap_get_for_display(gdk_display_get_default());
}

struct LockKeys {
    char const* what;
    bool caps_lock;
    bool num_lock;
};

class LockShortcutX11Test : public ::testing::TestWithParam<LockKeys> {
protected:
    void SetUp() override
    {
        if (!testing_env::gtk_ready())
            GTEST_SKIP() << "needs an X display (scripts/headless)";
        set_lock_keys(false, false);
    }
    void TearDown() override
    {
        // Google Test calls TearDown even when SetUp skipped the test, so the display is checked
        // again before the keymap is used.
        if (testing_env::gtk_ready())
            set_lock_keys(false, false);
    }
    // The lock keys are toggles, so a key is pressed only when its state differs; pressing it
    // anyway would switch it the wrong way. The wait at the end is needed because xdotool can
    // return before GDK has seen the new state.
    static void set_lock_keys(bool caps, bool num)
    {
        if (bool(gdk_keymap_get_caps_lock_state(keymap())) != caps) {
            ASSERT_EQ(run_program({ "xdotool", "key", "Caps_Lock" }), 0);
        }
        if (bool(gdk_keymap_get_num_lock_state(keymap())) != num) {
            ASSERT_EQ(run_program({ "xdotool", "key", "Num_Lock" }), 0);
        }
        ASSERT_TRUE(spin_until([&] {
            return bool(gdk_keymap_get_caps_lock_state(keymap())) == caps
                && bool(gdk_keymap_get_num_lock_state(keymap())) == num;
        }));
    }
};

} // namespace

TEST_P(LockShortcutX11Test, EachPressTogglesTheLockAndPublishes)
{
    fakes::OverlayHost host;
    overlay::OverlayControl control(host.context);
    platform::linux_backend::KeybinderShortcut shortcuts;
    std::ostringstream diagnostics;
    overlay::register_lock_shortcut(control, &shortcuts, diagnostics);
    // Registration reports trouble as text, so empty diagnostics mean the shortcut was taken.
    ASSERT_EQ(diagnostics.str(), "");
    set_lock_keys(GetParam().caps_lock, GetParam().num_lock);
    testing_env::spin_for(std::chrono::milliseconds(50));

    ASSERT_EQ(run_program({ "xdotool", "key", "ctrl+alt+l" }), 0);
    ASSERT_TRUE(spin_until([&] { return control.locked(); })) << GetParam().what;
    ASSERT_EQ(run_program({ "xdotool", "key", "ctrl+alt+l" }), 0);
    ASSERT_TRUE(spin_until([&] { return !control.locked(); })) << GetParam().what;
    testing_env::spin_for(std::chrono::milliseconds(100)); // a stray third toggle would show here

    ASSERT_EQ(host.events.events.size(), 2u) << GetParam().what;
    EXPECT_EQ(host.events.events[0].name, "cantora:overlay");
    EXPECT_EQ(host.events.events[0].payload["locked"], true);
    EXPECT_EQ(host.events.events[1].payload["locked"], false);
    EXPECT_FALSE(control.locked());
}

INSTANTIATE_TEST_SUITE_P(LockKeys, LockShortcutX11Test,
    ::testing::Values(LockKeys { "plain", false, false }, LockKeys { "CapsLock on", true, false },
        LockKeys { "NumLock on", false, true }, LockKeys { "CapsLock and NumLock on", true, true }),
    [](auto const& info) {
        std::string name;
        // Google Test names may hold no spaces, so "CapsLock on" becomes "CapsLockon". The cast
        // matters because isalnum is undefined for negative char values.
        for (char c : std::string(info.param.what))
            if (std::isalnum(static_cast<unsigned char>(c)))
                name += c;
        return name;
    });

TEST(LockShortcutX11, OtherKeysAndCtrlLAloneDoNothing)
{
    if (!testing_env::gtk_ready())
        GTEST_SKIP() << "needs an X display (scripts/headless)";
    fakes::OverlayHost host;
    overlay::OverlayControl control(host.context);
    platform::linux_backend::KeybinderShortcut shortcuts;
    std::ostringstream diagnostics;
    overlay::register_lock_shortcut(control, &shortcuts, diagnostics);
    // Each combination misses the shortcut by one thing: no Alt, no Ctrl, another letter, or an
    // extra Shift.
    for (auto const* keys : { "ctrl+l", "alt+l", "ctrl+alt+k", "ctrl+alt+shift+l" })
        ASSERT_EQ(run_program({ "xdotool", "key", keys }), 0);
    // A marker press proves the keys above were all handled before it.
    ASSERT_EQ(run_program({ "xdotool", "key", "ctrl+alt+l" }), 0);
    ASSERT_TRUE(spin_until([&] { return control.locked(); }));
    // The one event belongs to the marker press; a toggle from an earlier combination would have
    // added another.
    EXPECT_EQ(host.events.events.size(), 1u);
}
