// The overlay's first show in the real windows: with the main window where desktops put a new one (centred),
// the desktop lyrics come up clear of it and of its transport bar, not over them. Needs a display.
#include "linux/driven_app.h"
#include <cstdlib>
#include <gtest/gtest.h>

using namespace cantora;
using namespace cantora::app_tests;

namespace {

struct Rect {
    int x, y, width, height;
};

bool overlap(Rect a, Rect b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

TEST(OverlayFirstShow, TheDesktopLyricsComeUpClearOfACentredMainWindow)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display: run host/tests/run-linux-tests.sh or scripts/headless";
    auto started = DrivenApp::start(Profile::new_user);
    ASSERT_TRUE(started) << started.error();
    auto& app = **started;
    auto rect_of = [&](std::string const& label) -> std::optional<Rect> {
        auto position = app.invoke(label, "window.outer_position");
        auto size = app.invoke(label, "window.outer_size");
        if (!position.contains("ok") || !size.contains("ok"))
            return std::nullopt;
        return Rect { position["ok"]["x"].get<int>(), position["ok"]["y"].get<int>(), size["ok"]["width"].get<int>(),
            size["ok"]["height"].get<int>() };
    };

    // 1100 x 720 centred on the 1920 x 1080 screen: the reset placement (bottom centre) would cover its bottom.
    ASSERT_EQ(app.invoke("main", "window.set_position", Json { { "x", 410 }, { "y", 180 }, { "unit", "physical" } }),
        Json({ { "ok", nullptr } }));
    ASSERT_TRUE(wait_until([&] {
        auto main = rect_of("main");
        return main && main->x == 410 && main->y == 180;
    }));
    ASSERT_EQ(app.invoke("main", "overlay_set_visible", Json { { "visible", true } }).value("ok", Json()), nullptr);
    std::optional<Rect> main, overlay;
    EXPECT_TRUE(wait_until([&] {
        main = rect_of("main");
        overlay = rect_of("overlay");
        return main && overlay && app.invoke("overlay", "window.is_visible") == Json({ { "ok", true } })
            && !overlap(*main, *overlay);
    })) << "main "
        << (main ? std::to_string(main->x) + "," + std::to_string(main->y) : "?") << " overlay "
        << (overlay ? std::to_string(overlay->x) + "," + std::to_string(overlay->y) + " "
                       + std::to_string(overlay->width) + "x" + std::to_string(overlay->height)
                    : "?");
    ASSERT_TRUE(overlay);
    EXPECT_GE(overlay->y, main->y + main->height) << "below the transport bar";
    EXPECT_LE(overlay->y + overlay->height, 1080) << "on the screen";
}
