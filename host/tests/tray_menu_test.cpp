/*
 * Builds the tray menu on a fake host and clicks its items by id. A click on "overlay" or "lock"
 * goes through OverlayControl to the fake window, the check marks and the event list; "show" and
 * "quit" go to the callbacks given to setup_tray(). The fixture does this setup before each of its
 * tests, while the setup failures and the embedded icon are tested without it.
 */
#include "fakes/overlay_fakes.h"
#include "overlay/tray_menu.h"
#include "platform/tray.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace cantora;

namespace {

// host must stay declared before control: members are built in this order and control is given
// host.context.
struct TrayMenuTest : ::testing::Test {
    fakes::OverlayHost host;
    overlay::OverlayControl control { host.context };
    int shown { 0 };
    std::vector<int> exits;

    void SetUp() override
    {
        // The callbacks only record: shown counts the requests for the main window and exits keeps
        // each status in order. A failed setup here stops the test before its body runs.
        ASSERT_TRUE(overlay::setup_tray(control, &host.tray,
            { .show_main_window = [this] { ++shown; }, .exit = [this](int status) { exits.push_back(status); } }));
    }
    // The item must be an id the menu has, since the result of find() is used directly.
    bool checked(char const* item) { return host.tray.find(item)->checked; }
};

} // namespace

TEST_F(TrayMenuTest, IconAndMenuAreBuiltInOrder)
{
    EXPECT_EQ(host.tray.icon_id, "cantora");
    EXPECT_EQ(host.tray.tooltip, "Cantora");
    auto icon = overlay::tray_icon_png();
    EXPECT_EQ(host.tray.icon_png, std::vector<unsigned char>(icon.begin(), icon.end()));

    struct Expected {
        char const* id;
        bool checkable;
        bool separator_before;
    };
    // The fields are id, checkable and separator_before, so separators stand above "overlay" and
    // "quit" and split the menu into three groups.
    Expected const expected[]
        = { { "show", false, false }, { "overlay", true, true }, { "lock", true, false }, { "quit", false, true } };
    // Must stop the test on a mismatch, because the loop indexes items by the expected count.
    ASSERT_EQ(host.tray.items.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(host.tray.items[i].id, expected[i].id);
        EXPECT_EQ(host.tray.items[i].checkable, expected[i].checkable) << expected[i].id;
        EXPECT_EQ(host.tray.items[i].separator_before, expected[i].separator_before) << expected[i].id;
        EXPECT_FALSE(host.tray.items[i].checked) << expected[i].id;
    }
}

TEST_F(TrayMenuTest, CheckMarksEndEqualToTheHostStateAfterEveryClick)
{
    host.tray.click("overlay");
    EXPECT_TRUE(host.overlay.visible);
    EXPECT_TRUE(checked("overlay"));

    host.tray.click("lock");
    EXPECT_TRUE(control.locked());
    EXPECT_TRUE(host.overlay.ignores_cursor);
    EXPECT_TRUE(checked("lock"));

    host.tray.click("lock");
    EXPECT_FALSE(control.locked());
    EXPECT_FALSE(host.overlay.ignores_cursor);
    EXPECT_FALSE(checked("lock"));

    host.tray.click("overlay");
    EXPECT_FALSE(host.overlay.visible);
    EXPECT_FALSE(checked("overlay"));

    // The window went away behind the host's back: the next click re-syncs the mark with the window.
    host.overlay.visible = true;
    // The window is visible while the mark is still off. The click has to follow the window and
    // hide it; a toggle based on the mark would leave it visible.
    host.tray.click("overlay");
    EXPECT_FALSE(host.overlay.visible);
    EXPECT_FALSE(checked("overlay"));
    // Five clicks, five events: setting the window's flag directly above adds none.
    EXPECT_EQ(host.events.events.size(), 5u);
}

TEST_F(TrayMenuTest, ShowAndQuitGoToTheApplication)
{
    host.tray.click("show");
    host.tray.click("quit");
    // An id the menu does not have must reach neither callback and send no event.
    host.tray.click("something else");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(exits, std::vector<int> { 0 });
    EXPECT_TRUE(host.events.events.empty());
}

TEST(TraySetup, AFailingTrayFailsSetupAndRegistersNoItems)
{
    fakes::OverlayHost host;
    host.tray.fail_create = true;
    overlay::OverlayControl control(host.context);
    auto result = overlay::setup_tray(control, &host.tray, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "no notification area");
    EXPECT_EQ(control.tray_items(), nullptr);
    // A missing tray is reported as a failure in the same way as one that cannot be created.
    EXPECT_FALSE(overlay::setup_tray(control, nullptr, {}));
}

TEST(TrayIcon, EmbeddedIconIsThe44PixelRgbaPngFromConfig)
{
    auto icon = overlay::tray_icon_png();
    // The path starts from this source file, so the test needs the source tree when it runs.
    auto path = std::filesystem::path(__FILE__).parent_path() / "../../config/icons/tray.png";
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << path;
    std::vector<unsigned char> on_disk((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(std::vector<unsigned char>(icon.begin(), icon.end()), on_disk) << "run config/icons/make-icons.sh";

    // The header checks below read up to index 25, so a shorter icon has to stop the test here.
    ASSERT_GT(icon.size(), 26u);
    unsigned char const signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), icon.begin()));
    // PNG stores its numbers with the highest byte first. The width starts at byte 16, after the
    // 8-byte signature and the length and type of the first chunk (4 bytes each); 44 is stored as
    // 00 00 00 2C.
    auto be32
        = [&](std::size_t at) { return (icon[at] << 24) | (icon[at + 1] << 16) | (icon[at + 2] << 8) | icon[at + 3]; };
    EXPECT_EQ(be32(16), 44); // IHDR width
    EXPECT_EQ(be32(20), 44); // IHDR height
    EXPECT_EQ(icon[24], 8);  // bit depth
    EXPECT_EQ(icon[25], 6);  // colour type: RGBA
}
