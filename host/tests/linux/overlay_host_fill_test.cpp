// The desktop lyrics' fill drawn by the host: between line changes the overlay window's damage, as the X server
// reports it, is the fill's narrow bands at the fill's pace, never a frame of the web view (which damages the
// whole window). Counted as a fact of what is drawn, not timed. Needs a display with a compositing manager, a
// session bus, a keyring and port 8787 (scripts/headless).
#include "linux/app_flow_support.h"
#include "linux/x11_damage.h"
#include "linux/x11_probe.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace cantora;
using namespace cantora::app_tests;
using namespace cantora::flow_tests;

namespace {

constexpr char const* kTryDemo = "//button[normalize-space()='Try the demo song']";
constexpr char const* kOverlayToggle = "//button[@aria-label='Desktop lyrics (float above every window)']";

// The current row's line while the host fills it (its own text has given way to the host's drawing).
constexpr char const* kFilledLine = R"(
const row = document.querySelector('[data-testid="overlay-current"]');
return row && row.querySelector('.fill-source') ? Number(row.dataset.line) : null;
)";

class OverlayHostFill : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run host/tests/run-linux-tests.sh or scripts/headless";
        auto service = DevService::start(kServicePort, kEmail, kPassword);
        ASSERT_TRUE(service) << service.error();
        m_service = std::move(*service);
        auto app = DrivenApp::start();
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
        sign_in(*m_app);
        click(*m_app, kTryDemo);
        click(*m_app, kOverlayToggle);
        ASSERT_TRUE(m_app->in_window("overlay"));
        // The second line on: before the first line the row shows the first line, unfilled.
        ASSERT_TRUE(wait_until([&] {
            auto line = m_app->script(kFilledLine);
            return line.is_number() && line.get<int>() >= 1;
        })) << "the host never filled the overlay's current row";
        ASSERT_TRUE(wait_until([&] { return (m_window = find_window_by_role("overlay")) && m_window->viewable; }));
        // The pointer away from the overlay (an earlier test may have left it there): over it, it brings the
        // toolbar, which the web view draws.
        ASSERT_EQ(std::system("xdotool mousemove 1 1"), 0);
    }

    void TearDown() override
    {
        m_app.reset();
        m_service.reset();
    }

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<DrivenApp> m_app;
    std::optional<X11Window> m_window;
};

} // namespace

TEST_F(OverlayHostFill, BetweenLineChangesOnlyTheFillsBandsAreDrawn)
{
    // A stretch of one line: what its line change drew (the web view's frame, the new row whole) comes before
    // the fill's first band; after it every damaged rectangle is a band a few columns wide.
    std::vector<DamageCounter::Rect> rects;
    bool quiet = false;
    auto whole = [&](DamageCounter::Rect const& r) { return r.width >= m_window->width / 2; };
    for (int attempt = 0; attempt < 6 && !quiet; ++attempt) {
        auto before = m_app->script(kFilledLine);
        auto damage = DamageCounter::watch(m_window->id);
        ASSERT_TRUE(damage) << "no X DAMAGE";
        // The script call itself makes the web view draw a frame or two (later on a loaded machine): the stretch
        // starts once half a second has passed without a whole frame.
        auto settled_since = std::chrono::steady_clock::now();
        ASSERT_TRUE(wait_until([&] {
            auto seen = damage->take();
            if (std::any_of(seen.begin(), seen.end(), whole))
                settled_since = std::chrono::steady_clock::now();
            return std::chrono::steady_clock::now() - settled_since >= std::chrono::milliseconds(500);
        })) << "the web view kept drawing whole frames";
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        rects = damage->take();
        quiet = before.is_number() && m_app->script(kFilledLine) == before;
    }
    ASSERT_TRUE(quiet) << "every stretch had a line change in it";
    auto band = std::find_if(rects.begin(), rects.end(), [](auto const& r) { return r.width <= 16; });
    ASSERT_NE(band, rects.end()) << "the fill never moved on the screen (" << rects.size() << " rectangles)";
    int bands = int(std::count_if(band, rects.end(), [](auto const& r) { return r.width <= 16; }));
    int frames = int(std::count_if(band, rects.end(), whole));
    EXPECT_EQ(frames, 0) << "the web view drew " << frames << " frames between line changes";
    std::printf("between line changes: %d bands and %d whole frames drawn in 1.5 s\n", bands, frames);
}
