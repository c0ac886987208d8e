// The karaoke fill as the screen shows it: at five moments of a line-timed line the sung colour covers a growing
// prefix of the current line's text columns and nothing after its edge, on the stage and in the desktop lyrics,
// painted without GL compositing (this GPU-less machine's own choice) and with it (a driven run's default). The
// pixels come from the X server, not from the document or WebKit, so the test holds whoever draws the fill.
// Needs a display, a session bus and an unlocked keyring (scripts/headless), and port 8787 free.
#include "linux/app_flow_support.h"
#include "linux/mpris_test_support.h"
#include "linux/screen_fill.h"
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

using namespace cantora;
using namespace cantora::app_tests;
using namespace cantora::flow_tests;

namespace {

enum class Renderer {
    software,   // the host's own decision on this machine: no GPU, so no GL compositing
    composited, // WebKit's GL compositing (on Mesa's software GL here), as driven runs keep it for screenshots
};

constexpr char const* kOverlayToggle = "//button[@aria-label='Desktop lyrics (float above every window)']";
constexpr char const* kSongKey = "paper lanterns|test artist|200";
constexpr char const* kTrack = "Paper Lanterns|Test Artist|Test Album|200";
constexpr char const* kLine = "Paper lanterns drift along the river";
// Line-timed only: the fill's pace is estimated from the words (10 units of 0.42 s, and 0.3 s at the end).
constexpr double kLineStart = 10.0, kLineEnd = 14.5;

Json const kLyrics = {
    { "kind", "synced" },
    { "origin", "lrclib" },
    { "lrc",
        "[00:02.00]Evening bells are ringing\n[00:10.00]Paper lanterns drift along the river\n[00:30.00]Home before "
        "the morning light\n" },
};

// Each view's current row, and the style variables of its two colours.
struct RowOf {
    char const* selector;
    char const* sung;
    char const* unsung;
};
constexpr RowOf kStageRow { ".line.current .row-orig", "--a-sung", "--a-unsung" };
constexpr RowOf kOverlayRow { "[data-testid='overlay-current']", "--ov-sung", "--ov-unsung" };
// The row's text (without readings and the copies the fill lays over it), its box in CSS pixels of the window, and its
// two colours as the style resolves them.
std::string const kRowOnScreen = std::string(kStyleColourScript) + R"(
const [selector, sungVar, unsungVar] = arguments;
const row = document.querySelector(selector);
if (!row) return null;
const box = row.getBoundingClientRect();
const text = row.cloneNode(true);
text.querySelectorAll('rt, [aria-hidden="true"]').forEach((hidden) => hidden.remove());
return { text: text.textContent, left: box.left, top: box.top, width: box.width, height: box.height,
  ratio: window.devicePixelRatio || 1, sung: styleColour(row, sungVar), unsung: styleColour(row, unsungVar) };
)";
constexpr char const* kTwoFrames = R"(
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
)";

std::string runs(std::string const& columns)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < columns.size();) {
        std::size_t j = i;
        while (j < columns.size() && columns[j] == columns[i])
            ++j;
        out << (j - i) << columns[i] << ' ';
        i = j;
    }
    return out.str();
}

class FillOnScreen : public ::testing::TestWithParam<Renderer> {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run scripts/headless";
        auto service = DevService::start(kServicePort, kEmail, kPassword);
        ASSERT_TRUE(service) << service.error();
        m_service = std::move(*service);
        // The driver hands its environment to the app: "detect" lets the host decide as it does for a user.
        if (GetParam() == Renderer::software)
            setenv("CANTORA_COMPOSITING", "detect", 1);
        auto app = DrivenApp::start();
        unsetenv("CANTORA_COMPOSITING");
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
    }

    void TearDown() override
    {
        m_player.reset();
        m_app.reset();
        m_service.reset();
    }

    // Both windows have taken the player's report of `position`.
    void reported(double position)
    {
        for (char const* label : { "main", "overlay" }) {
            Json last;
            EXPECT_TRUE(wait_until([&] {
                auto reports = seen(*m_app, label, "now-playing");
                if (reports.empty() || !reports.back()["report"]["track"].is_object())
                    return false;
                last = reports.back()["report"]["track"];
                return std::abs(last.value("position", -1.0) - position) < 0.005 && !last.value("playing", true);
            })) << label
                << " never had the report of " << position << ": " << last.dump();
        }
    }

    // The view's current row read off the screen once it shows another picture than `before` (the last moment's)
    // and two frames in a row show the same one.
    FillReading read_row(
        std::string const& label, RowOf const& row_of, std::optional<ScreenImage>& before, std::string const& picture)
    {
        EXPECT_TRUE(m_app->in_window(label));
        auto window = find_window_by_role(label);
        EXPECT_TRUE(window && window->viewable) << label << " is not on the screen";
        if (!window)
            return {};
        Json row;
        std::optional<ScreenImage> shot, again;
        EXPECT_TRUE(wait_until(
            [&] {
                row = m_app->script(kRowOnScreen, Json::array({ row_of.selector, row_of.sung, row_of.unsung }));
                if (!row.is_object() || row["text"] != kLine)
                    return false;
                double ratio = row["ratio"].get<double>();
                auto grab = [&] {
                    return read_screen(window->x + int(std::floor(row["left"].get<double>() * ratio)),
                        window->y + int(std::floor(row["top"].get<double>() * ratio)),
                        int(std::ceil(row["width"].get<double>() * ratio)),
                        int(std::ceil(row["height"].get<double>() * ratio)));
                };
                shot = grab();
                m_app->driver().execute_async(kTwoFrames);
                again = grab();
                return shot && again && *shot == *again && shot != before;
            },
            std::chrono::seconds(10)))
            << label << ": the row never changed and held still, or is not the line: " << row.dump();
        if (!shot)
            return {};
        before = shot;
        auto sung = parse_css_colour(row["sung"].get<std::string>());
        auto unsung = parse_css_colour(row["unsung"].get<std::string>());
        EXPECT_TRUE(sung && unsung) << row.dump();
        if (!sung || !unsung)
            return {};
        save_png(*shot, artifacts_dir() + "/" + picture);
        Rgb background = dominant_colour(*shot);
        return read_fill(*shot, over(*sung, background), over(*unsung, background), background);
    }

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<DrivenApp> m_app;
    std::unique_ptr<linux_tests::TestPlayer> m_player;
};

TEST_P(FillOnScreen, TheSungColourGrowsFromTheLeftOfTheLineOnTheStageAndInTheDesktopLyrics)
{
    sign_in(*m_app);
    seed_lyrics_cache(*m_app, { { kSongKey, kLyrics } });
    record_event(*m_app, "main", "now-playing");
    record_event(*m_app, "overlay", "now-playing");
    double const first = kLineStart + 0.1 * (kLineEnd - kLineStart);
    m_player = std::make_unique<linux_tests::TestPlayer>(environment_with({}),
        std::vector<std::string> {
            "--name", "spotify", "--track", kTrack, "--position", std::to_string(first), "--status", "Paused" });

    // The desktop lyrics beside the main window, not over its stage.
    ASSERT_TRUE(m_app->in_window("main"));
    click(*m_app, kOverlayToggle);
    auto main_window = find_window_by_role("main");
    ASSERT_TRUE(main_window);
    int overlay_x = main_window->x, overlay_y = main_window->y + main_window->height + 40;
    m_app->invoke("overlay", "window.set_position", { { "x", overlay_x }, { "y", overlay_y } });
    EXPECT_TRUE(wait_until([&] {
        auto overlay = find_window_by_role("overlay");
        return overlay && overlay->viewable && overlay->x == overlay_x && overlay->y == overlay_y;
    })) << "the desktop lyrics did not come up below the main window";

    struct View {
        char const* label;
        RowOf row;
        std::vector<FillReading> readings;
        std::optional<ScreenImage> shown;
    };
    std::vector<View> views { { "main", kStageRow, {}, {} }, { "overlay", kOverlayRow, {}, {} } };
    for (double share : { 0.1, 0.3, 0.5, 0.7, 0.9 }) {
        double position = kLineStart + share * (kLineEnd - kLineStart);
        EXPECT_TRUE(m_player->send("position " + std::to_string(position)).starts_with("ok"));
        reported(position);
        for (auto& view : views) {
            auto picture = std::string("fill-") + (GetParam() == Renderer::software ? "software-" : "composited-")
                + view.label + "-" + std::to_string(int(std::lround(share * 100))) + ".png";
            auto reading = read_row(view.label, view.row, view.shown, picture);
            EXPECT_GT(reading.text_columns, 100) << view.label << " at " << position << ": no text on the screen";
            EXPECT_LE(reading.misplaced, 2)
                << view.label << " at " << position
                << "s: the sung colour is not one prefix from the left: " << runs(reading.columns);
            view.readings.push_back(reading);
        }
    }
    for (auto const& view : views) {
        std::ostringstream shares;
        for (auto const& reading : view.readings)
            shares << reading.sung_share() << ' ';
        auto const& readings = view.readings;
        EXPECT_LT(readings.front().sung_share(), 0.35) << view.label << ": " << shares.str();
        EXPECT_GT(readings.back().sung_share(), 0.65) << view.label << ": " << shares.str();
        for (std::size_t i = 1; i < readings.size(); ++i)
            EXPECT_GT(readings[i].sung_share(), readings[i - 1].sung_share() + 0.05)
                << view.label << ": the sung share does not grow with the song: " << shares.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, FillOnScreen, ::testing::Values(Renderer::software, Renderer::composited),
    [](auto const& info) { return info.param == Renderer::software ? "Software" : "Composited"; });

} // namespace
