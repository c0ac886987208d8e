// A user's road through the real windows: sign in with the development service's account, come back signed in
// and log out, try the demo song and watch it sing along, and follow a real player (the test player as
// "spotify") from the top bar, the stage and the transport bar. Needs a display, a session bus and an unlocked keyring
// (scripts/headless or host/tests/run-linux-tests.sh), and port 8787 free: the document talks to the service there.
#include "linux/app_flow_support.h"
#include "linux/mpris_test_support.h"
#include "linux/screen_fill.h"
#include "linux/song_files.h"
#include "linux/x11_probe.h"
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace cantora;
using namespace cantora::app_tests;
using namespace cantora::flow_tests;

namespace {

constexpr char const* kMainView = "//*[@data-testid='main-view']";
constexpr char const* kTryDemo = "//button[normalize-space()='Try the demo song']";
constexpr char const* kEndDemo = "//button[normalize-space()='End demo']";
constexpr char const* kPlayPause = "//button[@aria-label='Play / pause (Space)']";
constexpr char const* kNext = "//button[@aria-label='Next']";
constexpr char const* kOverlayToggle = "//button[@aria-label='Desktop lyrics (float above every window)']";
constexpr char const* kNowPlaying = "//*[@data-testid='now-playing']";
constexpr char const* kOrigin = "//*[@data-testid='origin']";
constexpr char const* kDisplay = "//button[normalize-space()='Display']";

// The overlay as a user sees it: the current row's text and where it lies (its fill is read off the screen), the
// box's colours, size and toolbar.
std::string const kOverlayState = std::string(kStyleColourScript) + R"(
const wrap = document.querySelector('.ov-wrap');
const row = document.querySelector('[data-testid="overlay-current"]');
const box = row ? row.getBoundingClientRect() : null;
const style = wrap ? getComputedStyle(wrap) : null;
return {
  text: row ? row.querySelector('.ov-base').textContent : null,
  row: box ? { x: box.left * devicePixelRatio, y: box.top * devicePixelRatio, width: box.width * devicePixelRatio, height: box.height * devicePixelRatio,
    sung: styleColour(row, '--ov-sung'), unsung: styleColour(row, '--ov-unsung') } : null,
  note: document.querySelector('.ov-note')?.textContent ?? null,
  sung: style ? style.getPropertyValue('--ov-sung').trim() : null,
  bg: style ? style.getPropertyValue('--ov-bg').trim() : null,
  fontSize: style ? style.getPropertyValue('--ov-fs').trim() : null,
  toolbar: !!document.querySelector('[data-testid="overlay-toolbar"]'),
};
)";
// A pointer movement over the overlay, as the window system would deliver it.
constexpr char const* kPointerOverOverlay = R"(
document.querySelector('.ov-box').dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: 40, clientY: 20 }));
return true;
)";

Json const kEveningTide = {
    { "kind", "synced" },
    { "origin", "lrclib" },
    { "lrc", "[00:01.00]Evening tide across the bay\n[00:20.00]Lanterns light the harbour way\n" },
};

// The stage as a user sees it: its lines (the lyric row, readings left out: an analysed song draws them above
// the words), the current one and how far that one is filled.
constexpr char const* kStageState = R"(
const lines = [...document.querySelectorAll('.line')];
const lyric = (l) => {
  const row = (l.querySelector('.row-orig') ?? l).cloneNode(true);
  row.querySelectorAll('rt').forEach((rt) => rt.remove());
  return row.textContent;
};
const index = lines.findIndex((l) => l.classList.contains('current'));
const sungShare = (bands) => { const w = bands.reduce((s, b) => s + b.offsetWidth, 0); return w > 0 ? bands.reduce((s, b) => s + Math.max(0, b.offsetWidth + new DOMMatrix(getComputedStyle(b).transform).m41), 0) / w : 0; };
const fill = index < 0 ? 0 : sungShare([...document.querySelectorAll('.lines .fill-sung')]);
const stage = document.querySelector('.stage')?.getBoundingClientRect();
const box = index < 0 ? null : lines[index].getBoundingClientRect();
const centre = stage && box ? (box.top + box.height / 2 - stage.top) / stage.height : null;
return { lines: lines.map(lyric), index, fill, centre };
)";

Json const kMorningLight = {
    { "kind", "synced" },
    { "origin", "lrclib" },
    { "lrc",
        "[00:01.00]Morning light upon the hill\n[00:20.00]Coffee on the window sill\n[00:40.00]Every line a little "
        "song\n[01:00.00]Sing it as the day goes on\n" },
};

class AppFlow : public ::testing::Test {
protected:
    void SetUp() override { start({}, ""); }

    // The development service with `options`, then `executable` (the one the tests start when empty).
    void start(std::vector<std::string> const& options, std::string const& executable)
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display: run host/tests/run-linux-tests.sh or scripts/headless";
        auto service = DevService::start(kServicePort, kEmail, kPassword, options);
        ASSERT_TRUE(service) << service.error();
        m_service = std::move(*service);
        auto app = DrivenApp::start(Profile::new_user, Launch::by_driver, executable);
        ASSERT_TRUE(app) << app.error();
        m_app = std::move(*app);
    }

    void TearDown() override
    {
        m_app.reset();
        m_service.reset();
    }

    void in_window(std::string const& label)
    {
        auto switched = m_app->in_window(label);
        ASSERT_TRUE(switched) << switched.error();
    }

    std::string element(std::string const& xpath) { return flow_tests::element(*m_app, xpath); }
    void click(std::string const& xpath) { flow_tests::click(*m_app, xpath); }
    void type(std::string const& xpath, std::string const& text) { flow_tests::type(*m_app, xpath, text); }
    std::string text_of(std::string const& xpath) { return flow_tests::text_of(*m_app, xpath); }

    // What the document keeps in local storage under `key`; empty when nothing.
    std::string stored(std::string const& key)
    {
        auto value = m_app->script("return localStorage.getItem(arguments[0]) || '';", Json::array({ key }));
        return value.is_string() ? value.get<std::string>() : "";
    }

    // Quits and starts the app again, back on the main view.
    void restart_to_main_view()
    {
        auto restarted = m_app->restart();
        ASSERT_TRUE(restarted) << restarted.error();
        in_window("main");
        ASSERT_TRUE(m_app->wait_for(kMainView));
    }

    std::string attribute_of(std::string const& xpath, std::string const& name)
    {
        auto found = m_app->driver().find_element("xpath", xpath);
        if (!found)
            return "";
        return m_app->driver().attribute(*found, name).value_or("");
    }

    // The sign-in view of the main window, filled in and sent as a person would.
    void sign_in() { flow_tests::sign_in(*m_app); }

    void record_event(std::string const& label, std::string const& event)
    {
        flow_tests::record_event(*m_app, label, event);
    }

    // The tracks of the "now-playing" reports the window received so far (null for "nothing playing").
    Json reported_tracks(std::string const& label)
    {
        in_window(label);
        auto tracks = m_app->script("return ((window.__seen || {})['now-playing'] || []).map((p) => p.report.track);");
        return tracks.is_array() ? tracks : Json::array();
    }

    Json invoke(std::string const& name, Json args = Json::object())
    {
        auto answer = m_app->driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.invoke(arguments[0], arguments[1]).then(
  (value) => done({ ok: value === undefined ? null : value }), (error) => done({ err: String(error) }));
)",
            Json::array({ name, std::move(args) }));
        EXPECT_TRUE(answer) << (answer ? "" : answer.error());
        return answer ? *answer : Json();
    }

    void seed_lyrics_cache(Json const& entries) { flow_tests::seed_lyrics_cache(*m_app, entries); }

    void screenshot(std::string const& name)
    {
        auto saved = m_app->save_screenshot(name);
        EXPECT_TRUE(saved) << name << ": " << saved.error();
    }

    // The whole screen as the compositing manager draws it (the overlay over the windows below), once the
    // overlay's window has taken its content's height and the compositor has drawn the last change.
    void desktop_screenshot(std::string const& name)
    {
        in_window("overlay");
        Json height, content;
        EXPECT_TRUE(wait_until([&] {
            height = invoke("window.inner_size")["ok"];
            content
                = m_app->script("return Math.ceil(document.querySelector('.ov-wrap').getBoundingClientRect().height);");
            return height.is_object() && content.is_number()
                && std::abs(height["height"].get<int>() - content.get<int>()) <= 1;
        })) << height.dump()
            << content.dump();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string path = artifacts_dir() + "/" + name;
        EXPECT_EQ(std::system(("import -window root '" + path + "'").c_str()), 0)
            << "ImageMagick's import could not capture the screen";
    }

    Json seen(std::string const& label, std::string const& event) { return flow_tests::seen(*m_app, label, event); }

    // The share of the overlay's current row (`state` of kOverlayState) that the screen shows sung.
    double overlay_fill_on_screen(Json const& state)
    {
        auto window = find_window_by_role("overlay");
        auto const& row = state["row"];
        if (!window || !row.is_object())
            return 0;
        auto image = read_screen(window->x + int(row["x"].get<double>()), window->y + int(row["y"].get<double>()),
            int(row["width"].get<double>()), int(row["height"].get<double>()));
        auto sung = parse_css_colour(row["sung"].get<std::string>());
        auto unsung = parse_css_colour(row["unsung"].get<std::string>());
        if (!image || !sung || !unsung)
            return 0;
        Rgb background = dominant_colour(*image);
        return read_fill(*image, over(*sung, background), over(*unsung, background), background).sung_share();
    }

    // Shows the overlay from the main window's top bar and waits for the host's answer.
    void show_overlay()
    {
        in_window("main");
        click(kOverlayToggle);
        EXPECT_TRUE(wait_until([&] { return attribute_of(kOverlayToggle, "aria-pressed") == "true"; }));
    }

    // Moves the pointer over the overlay so its toolbar shows, then onto one of its buttons (which holds the
    // toolbar, as a hand on it does, however long the click takes to arrive) and clicks it. The window grows to
    // the toolbar a moment after it shows, so the click waits until the button lies inside it.
    void overlay_button(std::string const& id)
    {
        in_window("overlay");
        EXPECT_EQ(m_app->script(kPointerOverOverlay), true);
        std::string const button = "//button[@data-testid='overlay-" + id + "']";
        element(button);
        EXPECT_EQ(m_app->script(R"(
const button = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
if (!button) return false;
button.dispatchEvent(new MouseEvent('mouseover', { bubbles: true, relatedTarget: null }));
return true;
)",
                      Json::array({ button })),
            true);
        EXPECT_TRUE(wait_until([&] {
            return m_app->script(R"(
const node = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
const box = node ? node.getBoundingClientRect() : null;
return !!box && box.bottom <= innerHeight && box.right <= innerWidth;
)",
                       Json::array({ button }))
                == true;
        })) << id
            << " stays outside the overlay window";
        click(button);
    }

    std::unique_ptr<DevService> m_service;
    std::unique_ptr<DrivenApp> m_app;
};

// Counts demo reports whose position moved on from the one before while playing.
int advancing_demo_reports(Json const& tracks)
{
    int advancing = 0;
    double last = -1;
    for (auto const& track : tracks) {
        if (!track.is_object() || track.value("source", "") != "demo" || !track.value("playing", false))
            continue;
        double position = track.value("position", 0.0);
        if (last >= 0 && position > last)
            ++advancing;
        last = position;
    }
    return advancing;
}

TEST_F(AppFlow, NewUserSignsInWithTheDevelopmentAccountAndSeesTheMainView)
{
    in_window("main");
    ASSERT_TRUE(m_app->wait_for("//*[@data-testid='signin']")) << "a new user should meet the sign-in view";
    screenshot("flow-signin.png");

    type(kEmailField, kEmail);
    type(kPasswordField, std::string(kPassword) + "-wrong");
    click(kSignIn);
    EXPECT_TRUE(wait_until([&] { return text_of("//*[@role='alert']") == "Wrong email or password."; }))
        << text_of("//*[@role='alert']");
    EXPECT_EQ(m_app->script("return document.querySelector('input[name=email]').value;"), kEmail);

    // The right password, sent with Enter this time.
    ASSERT_TRUE(m_app->driver().clear(element(kPasswordField)));
    type(kPasswordField, std::string(kPassword) + "\xEE\x80\x87"); // U+E007 is WebDriver's Enter key
    ASSERT_TRUE(m_app->wait_for(kMainView)) << "the main view did not appear after signing in";
    EXPECT_EQ(text_of("//*[@data-testid='avatar']"), "D"); // "Dev User"
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Nothing playing"); })) << text_of(kNowPlaying);
    EXPECT_TRUE(m_app->wait_for(kTryDemo)) << "an idle stage offers the demo song";
    screenshot("flow-main-signed-in.png");

    // The refresh token went to the keyring, and nowhere into the page's storage.
    auto stored = invoke("session_load");
    ASSERT_TRUE(stored.contains("ok") && stored["ok"].is_string()) << stored.dump();
    std::string token = stored["ok"].get<std::string>();
    EXPECT_FALSE(token.empty());
    auto leaked = m_app->script(R"(
const token = arguments[0];
return Object.keys(localStorage).filter((k) => (localStorage.getItem(k) || '').includes(token) || k === 'cantora.dev.refreshToken');
)",
        Json::array({ token }));
    EXPECT_EQ(leaked, Json::array());
    EXPECT_EQ(m_app->script("return JSON.parse(localStorage.getItem('cantora.user') || 'null')?.email;"), kEmail);
}

TEST_F(AppFlow, ASignedInUserComesBackToTheMainViewAndLogsOut)
{
    sign_in();
    auto restarted = m_app->restart();
    ASSERT_TRUE(restarted) << restarted.error();

    // The refresh token in the keyring resumes the session: no sign-in view this time.
    in_window("main");
    ASSERT_TRUE(m_app->wait_for(kMainView)) << "a returning user should land on the main view";
    EXPECT_FALSE(m_app->driver().find_element("xpath", "//*[@data-testid='signin']"));
    EXPECT_EQ(text_of("//*[@data-testid='avatar']"), "D");
    EXPECT_FALSE(text_of("//header").contains("Offline")) << text_of("//header");

    click("//*[@data-testid='avatar']");
    EXPECT_TRUE(wait_until([&] { return text_of("//*[@data-testid='account-balance']") == "12,345"; }))
        << text_of("//*[@data-testid='account-balance']");
    EXPECT_TRUE(text_of("//*[@role='dialog']").contains(kEmail)) << text_of("//*[@role='dialog']");
    screenshot("flow-account-panel.png");

    click("//*[@role='dialog']//button[normalize-space()='Log out']");
    ASSERT_TRUE(m_app->wait_for("//*[@data-testid='signin']")) << "logging out should return to the sign-in view";
    EXPECT_EQ(invoke("session_load"), Json({ { "ok", nullptr } })) << "the keyring entry should be gone";
    EXPECT_EQ(m_app->script("return localStorage.getItem('cantora.user');"), nullptr);
}

TEST_F(AppFlow, TheDemoSongSingsAlongInTheDesktopWindow)
{
    sign_in();
    record_event("main", "now-playing");
    record_event("overlay", "now-playing");
    in_window("main");
    click(kTryDemo);

    // The host's demo clock drives the reports of both windows, its position running on.
    EXPECT_TRUE(wait_until([&] { return advancing_demo_reports(reported_tracks("main")) >= 2; }))
        << reported_tracks("main").dump();
    EXPECT_TRUE(wait_until([&] { return advancing_demo_reports(reported_tracks("overlay")) >= 1; }))
        << reported_tracks("overlay").dump();
    Json demo;
    for (auto const& track : reported_tracks("main"))
        if (track.is_object() && track.value("source", "") == "demo")
            demo = track;
    EXPECT_EQ(demo.value("title", ""), "焼きたての朝");
    EXPECT_EQ(demo.value("artist", ""), "ミルクパン楽団");
    EXPECT_EQ(demo.value("duration", 0.0), 50.0);

    // The stage shows the demo lyrics and the top bar names the demo.
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kStageState)["lines"].size() == 8; }))
        << m_app->script(kStageState).dump();
    auto stage = m_app->script(kStageState);
    EXPECT_EQ(stage["lines"][0], "目覚ましが鳴っても まだ夢の続き") << stage.dump();
    EXPECT_EQ(stage["lines"][7], "もう一度 ここで 会おう") << stage.dump();
    EXPECT_EQ(text_of(kOrigin), "Original demo lyrics");
    EXPECT_TRUE(text_of(kNowPlaying).contains("Demo song")) << text_of(kNowPlaying);
    EXPECT_TRUE(text_of(kNowPlaying).contains("焼きたての朝")) << text_of(kNowPlaying);
    EXPECT_TRUE(m_app->wait_for(kEndDemo));

    // The current line fills as the song goes on: further along the same line, or a later line.
    Json first;
    ASSERT_TRUE(wait_until([&] {
        first = m_app->script(kStageState);
        return first["index"].get<int>() >= 0 && first["fill"].get<double>() > 0;
    })) << first.dump();
    Json later;
    EXPECT_TRUE(wait_until([&] {
        later = m_app->script(kStageState);
        int index = later["index"].get<int>(), was = first["index"].get<int>();
        return index > was || (index == was && later["fill"].get<double>() > first["fill"].get<double>() + 0.05);
    })) << first.dump()
        << " then " << later.dump();
    // The current line settles at 42 % of the stage's height.
    EXPECT_TRUE(wait_until([&] {
        later = m_app->script(kStageState);
        return later["centre"].is_number() && std::abs(later["centre"].get<double>() - 0.42) < 0.01;
    })) << later.dump();
    screenshot("flow-main-demo.png");

    // The desktop lyrics window, opened from the top bar; its mark follows the host's answer.
    click(kOverlayToggle);
    EXPECT_TRUE(wait_until([&] { return attribute_of(kOverlayToggle, "aria-pressed") == "true"; }));
    in_window("overlay");
    screenshot("flow-overlay-demo.png");
    in_window("main");
    std::string desktop = artifacts_dir() + "/flow-desktop-demo.png";
    EXPECT_EQ(std::system(("import -window root '" + desktop + "'").c_str()), 0)
        << "ImageMagick's import could not capture the screen";

    // Play/pause reaches the demo clock: the next reports stand still, and play resumes them.
    click(kPlayPause);
    EXPECT_TRUE(wait_until([&] {
        auto tracks = reported_tracks("main");
        return !tracks.empty() && tracks.back().is_object() && tracks.back().value("playing", true) == false;
    })) << reported_tracks("main").dump();
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kPlayPause, "data-playing") == "false"; }));
    click(kPlayPause);
    EXPECT_TRUE(wait_until([&] { return attribute_of(kPlayPause, "data-playing") == "true"; }));

    // "End demo" turns the host's demo off: the reports carry no track and the idle stage offers the demo again.
    click(kEndDemo);
    EXPECT_TRUE(wait_until([&] {
        auto tracks = reported_tracks("main");
        return !tracks.empty() && tracks.back().is_null();
    })) << reported_tracks("main").dump();
    in_window("main");
    EXPECT_TRUE(m_app->wait_for(kTryDemo));
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Nothing playing"); })) << text_of(kNowPlaying);
}

TEST_F(AppFlow, ARealPlayerShowsInTheTopBarAndObeysTheTransportBar)
{
    sign_in();
    seed_lyrics_cache({ { "morning light|test artist|215", kMorningLight } });

    record_event("main", "now-playing");
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Morning Light|Test Artist|Test Album|215", "--track",
            "Evening Tide|Test Artist|Test Album|190", "--position", "30", "--status", "Playing" });
    EXPECT_TRUE(wait_until([&] {
        auto shown = text_of(kNowPlaying);
        return shown.contains("Spotify") && shown.contains("Morning Light") && shown.contains("Test Artist");
    })) << text_of(kNowPlaying);
    // The host's reports carry the player's track and its running position.
    Json reported;
    EXPECT_TRUE(wait_until([&] {
        for (auto const& track : reported_tracks("main"))
            if (track.is_object() && track.value("source", "") == "spotify" && track.value("position", 0.0) > 30)
                reported = track;
        return reported.is_object();
    })) << reported_tracks("main").dump();
    EXPECT_EQ(reported.value("title", ""), "Morning Light");
    EXPECT_EQ(reported.value("artist", ""), "Test Artist");
    EXPECT_EQ(reported.value("album", ""), "Test Album");
    EXPECT_EQ(reported.value("duration", 0.0), 215.0);
    EXPECT_EQ(reported.value("playing", false), true);
    EXPECT_LT(reported.value("position", 0.0), 215.0) << "seconds, within the track: " << reported.dump();
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kStageState)["lines"].size() == 4; }))
        << m_app->script(kStageState).dump();
    EXPECT_EQ(text_of(kOrigin), "Lyrics: LRCLIB");
    // Position 30 s: the second line is the one being sung.
    EXPECT_TRUE(wait_until([&] { return m_app->script(kStageState)["index"] == 1; }))
        << m_app->script(kStageState).dump();
    EXPECT_TRUE(m_app->wait_for(kNext)) << "a real player gets previous and next buttons";
    EXPECT_TRUE(wait_until([&] { return attribute_of(kPlayPause, "data-playing") == "true"; }));
    screenshot("flow-main-spotify.png");

    click(kPlayPause);
    EXPECT_EQ(player.wait_for_call("PlayPause"), "call PlayPause");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kPlayPause, "data-playing") == "false"; }))
        << "the next report should show the player paused";

    // A click on the third line (40 s) seeks the player 0.3 s before it.
    click("(//*[contains(concat(' ', @class, ' '), ' line ')])[3]");
    auto seek = player.wait_for_call("SetPosition");
    EXPECT_TRUE(seek.ends_with(" 39700000")) << seek;

    click(kNext);
    EXPECT_EQ(player.wait_for_call("Next"), "call Next");
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Evening Tide"); })) << text_of(kNowPlaying);
}

// A player whose title carries terminal escapes, a bell, a line break and an unclosed right-to-left override:
// the top bar shows the words without the controls, and the override stays inside the title's own element.
TEST_F(AppFlow, AHostilePlayerTitleShowsWithoutControlsAndKeepsTheTopBarInOrder)
{
    sign_in();
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "\x1b[31mRed\x07 \u202eTitle|Band\nName|Album|200", "--position", "10",
            "--status", "Playing" });
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Title"); })) << text_of(kNowPlaying);
    auto shown = m_app->script(R"(
const bar = document.querySelector('[data-testid="now-playing"]');
const title = bar.querySelector('.track-title');
const artist = bar.querySelector('.track-artist');
return { title: title.textContent, titleDir: title.getAttribute('dir'), artist: artist.textContent,
  chipLeftOfTitle: bar.querySelector('.source-chip').getBoundingClientRect().right <= title.getBoundingClientRect().left,
  artistRightOfTitle: title.getBoundingClientRect().right <= artist.getBoundingClientRect().left };
)");
    EXPECT_EQ(shown.value("title", ""), "[31mRed \u202eTitle") << shown.dump();
    EXPECT_EQ(shown["titleDir"], Json("auto"));
    EXPECT_EQ(shown.value("artist", ""), "Band Name");
    EXPECT_EQ(shown["chipLeftOfTitle"], Json(true)) << "the override reorders nothing outside the title";
    EXPECT_EQ(shown["artistRightOfTitle"], Json(true)) << shown.dump();
    screenshot("flow-hostile-title.png");
}

TEST_F(AppFlow, EachKindOfLyricsGetsItsStageScreen)
{
    struct Screen {
        std::string track; // test player track, as --track takes it
        std::string song;  // its song key
        Json cached;
        std::string state; // the stage's data-state
        std::string shows;
    };
    std::vector<Screen> screens = {
        { "Morning Light|Test Artist|Test Album|215", "morning light|test artist|215", kMorningLight, "lines",
            "Morning light upon the hill" },
        { "Quiet Field|Test Artist|Test Album|200", "quiet field|test artist|200", { { "kind", "instrumental" } },
            "instrumental", "This one’s an instrumental" },
        { "Lost Letter|Test Artist|Test Album|180", "lost letter|test artist|180", { { "kind", "none" } }, "notFound",
            "No synced lyrics for this song" },
        { "Plain Words|Test Artist|Test Album|170", "plain words|test artist|170",
            { { "kind", "plain" }, { "origin", "lrclib" }, { "text", "A first plain line\nA second plain line" } },
            "plain", "Only plain lyrics were found for this song" },
    };
    sign_in();
    EXPECT_EQ(attribute_of("//*[@data-testid='stage']", "data-state"), "idle");
    Json cache = Json::object();
    for (auto const& screen : screens)
        cache[screen.song] = screen.cached;
    seed_lyrics_cache(cache);

    linux_tests::TestPlayer player(
        environment_with({}), { "--name", "spotify", "--track", screens[0].track, "--status", "Playing" });
    for (auto const& screen : screens) {
        EXPECT_TRUE(player.send("track " + screen.track).starts_with("ok")) << screen.track;
        EXPECT_TRUE(wait_until([&] { return attribute_of("//*[@data-testid='stage']", "data-state") == screen.state; }))
            << screen.track << ": " << attribute_of("//*[@data-testid='stage']", "data-state");
        EXPECT_TRUE(text_of("//*[@data-testid='stage']").contains(screen.shows))
            << screen.track << ": " << text_of("//*[@data-testid='stage']");
        screenshot("flow-stage-" + screen.state + ".png");
    }
}

TEST_F(AppFlow, ALongRecordIsPreparedInTheLyricsWorkerAndShownCutWithANotice)
{
    // 19,000 lines: beyond the line limit, and long enough to be parsed in the lyrics worker.
    std::string lrc;
    for (int i = 0; i < 19000; ++i) {
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "[%02d:%02d.00]", (i / 60) % 100, i % 60);
        lrc += std::string(stamp) + "line " + std::to_string(i) + "\n";
    }
    sign_in();
    // Counts the answers of workers that this window starts from now on.
    EXPECT_EQ(m_app->script(R"(
window.__workerAnswers = 0;
const post = Worker.prototype.postMessage;
Worker.prototype.postMessage = function (...args) {
  this.addEventListener('message', () => { window.__workerAnswers += 1; }, { once: true });
  return post.apply(this, args);
};
return true;
)"),
        true);
    seed_lyrics_cache(
        { { "long song|test artist|200", { { "kind", "synced" }, { "origin", "lrclib" }, { "lrc", lrc } } } });

    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Long Song|Test Artist|Test Album|200", "--status", "Playing" });
    EXPECT_TRUE(wait_until([&] { return attribute_of("//*[@data-testid='stage']", "data-state") == "lines"; }))
        << attribute_of("//*[@data-testid='stage']", "data-state");
    EXPECT_TRUE(wait_until([&] { return text_of("//*[@data-testid='toast']").contains("only the first 2,000 lines"); }))
        << text_of("//*[@data-testid='toast']");
    EXPECT_EQ(m_app->script("return window.__workerAnswers;"), 1);
    EXPECT_TRUE(text_of("//*[@data-testid='stage']").contains("line 0"));
    screenshot("flow-stage-cut.png");
}

TEST_F(AppFlow, TheDemoEndsWhenARealPlayerStartsPlaying)
{
    sign_in();
    seed_lyrics_cache({ { "morning light|test artist|215", kMorningLight } });
    click(kTryDemo);
    EXPECT_TRUE(wait_until([&] { return text_of(kOrigin) == "Original demo lyrics"; })) << text_of(kOrigin);

    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Morning Light|Test Artist|Test Album|215", "--status", "Playing" });
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Morning Light"); })) << text_of(kNowPlaying);
    EXPECT_TRUE(wait_until([&] { return text_of(kOrigin) == "Lyrics: LRCLIB"; })) << text_of(kOrigin);
    EXPECT_FALSE(m_app->driver().find_element("xpath", kEndDemo)) << "the demo is over once a real song plays";

    // The host turned the demo off, not aside: pausing the real player does not bring it back.
    player.send("pause");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kPlayPause, "data-playing") == "false"; }));
    EXPECT_TRUE(text_of(kNowPlaying).contains("Morning Light")) << text_of(kNowPlaying);
}

// Native controls drawn by the web view take the GTK theme's light look unless the document draws them
// itself: the display panel in all seven themes and the smallest window, in the real window.
TEST_F(AppFlow, TheDisplayPanelReadsInEveryThemeAndEveryControlStaysInReachAt640x480)
{
    sign_in();
    in_window("main");
    auto seeded = m_app->script(R"(
localStorage.setItem('cantora.imports.v1', JSON.stringify({ [arguments[0]]: arguments[1] }));
return true;
)",
        Json::array({ "morning light|test artist|215", kMorningLight["lrc"] }));
    ASSERT_EQ(seeded, true);
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Morning Light|Test Artist|Test Album|215", "--status", "Playing" });
    EXPECT_TRUE(wait_until([&] { return text_of(kOrigin) == "Lyrics: your .lrc"; })) << text_of(kOrigin);

    // Every select, slider, checkbox and colour field is drawn by the document, its text readable on the panel.
    constexpr char const* kControls = R"(
const channels = (c) => (c.match(/[\d.]+/g) || []).map(Number);
const lum = ([r, g, b]) => [r, g, b].map((c) => c / 255).map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
  .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
const panel = document.querySelector('.panel');
const bg = getComputedStyle(panel).backgroundColor;
return [...panel.querySelectorAll('select, input')].map((el) => {
  const style = getComputedStyle(el);
  const [a, b] = [lum(channels(style.color)), lum(channels(bg))].sort((x, y) => y - x);
  return { control: el.type || el.tagName, appearance: style.appearance, contrast: (a + 0.05) / (b + 0.05) };
});
)";
    click("//header//button[normalize-space()='Display']");
    for (std::string theme : { "Strawberry", "Blueberry", "Plain Toast", "Matcha", "Honey", "Milk", "Custom" }) {
        click("//*[@role='dialog']//button[@aria-label='" + theme + "']");
        EXPECT_TRUE(wait_until([&] { return text_of("//*[@data-testid='theme-caption']").starts_with(theme); }))
            << text_of("//*[@data-testid='theme-caption']");
        auto controls = m_app->script(kControls);
        ASSERT_TRUE(controls.is_array() && !controls.empty()) << controls.dump();
        for (auto const& control : controls) {
            EXPECT_EQ(control["appearance"], "none") << theme << ": " << control.dump();
            if (control["control"] == "select-one") {
                EXPECT_GE(control["contrast"].get<double>(), 4.5) << theme << ": " << control.dump();
            }
        }
        std::string file = theme == "Plain Toast" ? "plain-toast" : theme;
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        screenshot("flow-display-panel-" + file + ".png");
    }
    click("//*[@data-testid='backdrop']");

    // The smallest window: every control of the top bar and the transport bar inside it.
    EXPECT_EQ(invoke("window.set_size", Json { { "width", 640 }, { "height", 480 } }), Json({ { "ok", nullptr } }));
    EXPECT_TRUE(wait_until([&] {
        return m_app->script("return [innerWidth, innerHeight];") == Json::array({ 640, 480 });
    })) << m_app->script("return [innerWidth, innerHeight];").dump();
    auto outside = m_app->script(R"(
return [...document.querySelectorAll('.topbar button, .transport button, .transport [role="slider"]')]
  .filter((el) => { const r = el.getBoundingClientRect(); return r.width === 0 || r.left < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5; })
  .map((el) => el.getAttribute('aria-label') || el.textContent);
)");
    EXPECT_EQ(outside, Json::array()) << outside.dump();
    // The top bar gives the song's title its room first.
    EXPECT_EQ(m_app->script("const t = document.querySelector('.track-title'); return t.scrollWidth <= t.clientWidth;"),
        true);
    screenshot("flow-main-640x480.png");
}

TEST_F(AppFlow, TheOverlayShowsTheLinesTheMainWindowSends)
{
    sign_in();
    seed_lyrics_cache(
        { { "morning light|test artist|215", kMorningLight }, { "evening tide|test artist|190", kEveningTide } });
    record_event("overlay", "cantora:lines");
    record_event("overlay", "cantora:settings");
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Morning Light|Test Artist|Test Album|215", "--position", "25", "--status",
            "Playing" });

    // The main window sends the song's lines; the overlay draws the one being sung.
    EXPECT_TRUE(wait_until([&] {
        auto payloads = seen("overlay", "cantora:lines");
        return !payloads.empty() && payloads.back().value("song", "") == "morning light|test artist|215"
            && payloads.back()["lines"].size() == 4;
    })) << seen("overlay", "cantora:lines").dump();
    show_overlay();
    in_window("overlay");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["text"] == "Coffee on the window sill"; }))
        << m_app->script(kOverlayState).dump();
    EXPECT_TRUE(text_of("//*[@data-testid='overlay-next']") == "Every line a little song")
        << text_of("//*[@data-testid='overlay-next']");

    // Another track: first its song with no lines, then its lines once they are ready.
    auto before = seen("overlay", "cantora:lines").size();
    EXPECT_TRUE(player.send("track Evening Tide|Test Artist|Test Album|190").starts_with("ok"));
    Json after;
    EXPECT_TRUE(wait_until([&] {
        after = seen("overlay", "cantora:lines");
        return after.size() >= before + 2 && after.back().value("song", "") == "evening tide|test artist|190"
            && after.back()["lines"].size() == 2;
    })) << after.dump();
    Json news = Json::array();
    for (std::size_t i = before; i < after.size(); ++i)
        if (after[i].value("song", "") == "evening tide|test artist|190")
            news.push_back(after[i]["lines"].is_null() ? Json("null") : Json(after[i]["lines"].size()));
    ASSERT_GE(news.size(), 2u) << after.dump();
    EXPECT_EQ(news[0], "null") << news.dump();
    EXPECT_EQ(news.back(), 2) << news.dump();

    // A theme chosen in the main window recolours the overlay; only the settings nudge carries it.
    in_window("overlay");
    auto black = m_app->script(kOverlayState);
    EXPECT_EQ(black["bg"], "rgba(0,0,0,0.55)") << black.dump();
    desktop_screenshot("flow-overlay-black.png");
    auto lines_before = seen("overlay", "cantora:lines").size();
    auto nudges_before = seen("overlay", "cantora:settings").size();
    in_window("main");
    click(kDisplay);
    click("//button[@aria-label='Matcha']");
    in_window("overlay");
    // On the black backing the theme gives the sung colour; on the theme backing all of the box.
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["sung"] == "#9BD67F"; }))
        << m_app->script(kOverlayState).dump();
    overlay_button("backing");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["bg"] == "rgba(233,240,227,0.55)"; }))
        << m_app->script(kOverlayState).dump();
    EXPECT_EQ(m_app->script(kOverlayState)["sung"], "#397A27");
    EXPECT_GT(seen("overlay", "cantora:settings").size(), nudges_before);
    EXPECT_EQ(seen("overlay", "cantora:lines").size(), lines_before) << "a theme change sends no lines";
    desktop_screenshot("flow-overlay-theme.png");
}

TEST_F(AppFlow, TheOverlayFillsTheDemoLineAndTheLockLetsClicksThrough)
{
    sign_in();
    in_window("main");
    click(kTryDemo);
    show_overlay();
    in_window("overlay");
    Json state;
    double fill = 0;
    EXPECT_TRUE(wait_until([&] {
        state = m_app->script(kOverlayState);
        fill = overlay_fill_on_screen(state);
        return state["text"].is_string() && fill > 0 && fill < 1;
    })) << state.dump();
    Json later;
    double later_fill = 0;
    EXPECT_TRUE(wait_until([&] {
        later = m_app->script(kOverlayState);
        later_fill = overlay_fill_on_screen(later);
        return later["text"] != state["text"] || later_fill > fill + 0.05;
    })) << state.dump()
        << " " << fill << " then " << later.dump() << " " << later_fill;
    desktop_screenshot("flow-overlay-demo-filling.png");

    // The overlay over the main window: unlocked it takes the click, locked the click reaches the window below.
    in_window("main");
    auto main_at = invoke("window.outer_position")["ok"];
    auto main_size = invoke("window.outer_size")["ok"];
    ASSERT_TRUE(main_at.is_object() && main_size.is_object()) << main_at.dump() << main_size.dump();
    m_app->script(
        "window.__clicks = 0; document.addEventListener('mousedown', () => window.__clicks++, true); return true;");
    int x = main_at["x"].get<int>() + 40, y = main_at["y"].get<int>() + main_size["height"].get<int>() / 2 - 40;
    in_window("overlay");
    invoke("window.set_position", { { "x", x }, { "y", y } });
    m_app->script(
        "window.__clicks = 0; document.addEventListener('mousedown', () => window.__clicks++, true); return true;");
    std::string cx = std::to_string(x + 30), cy = std::to_string(y + 20);
    auto clicks = [&](std::string const& label) {
        in_window(label);
        auto n = m_app->script("return window.__clicks;");
        return n.is_number() ? n.get<int>() : -1;
    };
    EXPECT_TRUE(wait_until([&] {
        in_window("overlay");
        auto at = invoke("window.outer_position")["ok"];
        return at.is_object() && at["x"] == x && at["y"] == y;
    }));

    EXPECT_EQ(std::system(("xdotool mousemove " + cx + " " + cy + " click 1").c_str()), 0);
    EXPECT_TRUE(wait_until([&] { return clicks("overlay") == 1; })) << "unlocked: the overlay takes the click";
    EXPECT_EQ(clicks("main"), 0);

    overlay_button("lock");
    in_window("overlay");
    m_app->script("window.__clicks = 0; return true;");
    EXPECT_TRUE(wait_until([&] { return invoke("overlay_status")["ok"].value("locked", false); }));
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["toolbar"] == false; }))
        << "the lock hides the toolbar";
    EXPECT_EQ(m_app->script(kPointerOverOverlay), true);
    EXPECT_EQ(m_app->script(kOverlayState)["toolbar"], false) << "no toolbar while locked";
    desktop_screenshot("flow-overlay-locked.png");
    in_window("overlay");
    EXPECT_EQ(std::system(("xdotool mousemove " + cx + " " + cy + " click 1").c_str()), 0);
    EXPECT_TRUE(wait_until([&] { return clicks("main") == 1; })) << "locked: the click reaches the main window below";
    EXPECT_EQ(clicks("overlay"), 0);
    in_window("overlay");
    invoke("overlay_set_locked", { { "locked", false } });
}

TEST_F(AppFlow, TheOverlayKeepsItsTextSizeAndPlaceAcrossARestart)
{
    sign_in();
    show_overlay();
    in_window("overlay");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["fontSize"] == "30px"; }))
        << m_app->script(kOverlayState).dump();
    overlay_button("bigger");
    click("//button[@data-testid='overlay-bigger']");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["fontSize"] == "34px"; }))
        << m_app->script(kOverlayState).dump();
    invoke("window.set_position", { { "x", 300 }, { "y", 200 } });
    EXPECT_TRUE(wait_until([&] {
        return m_app->script("return JSON.parse(localStorage.getItem('cantora.overlay.pos') || 'null');")
            == Json({ { "x", 300 }, { "y", 200 } });
    })) << m_app->script("return localStorage.getItem('cantora.overlay.pos');").dump();
    // The window's height follows its content.
    auto height = invoke("window.inner_size")["ok"];
    auto content
        = m_app->script("return Math.ceil(document.querySelector('.ov-wrap').getBoundingClientRect().height);");
    EXPECT_TRUE(wait_until([&] {
        height = invoke("window.inner_size")["ok"];
        content = m_app->script("return Math.ceil(document.querySelector('.ov-wrap').getBoundingClientRect().height);");
        return height.is_object() && content.is_number()
            && std::abs(height["height"].get<int>() - content.get<int>()) <= 1;
    })) << height.dump()
        << content.dump();

    // The restart quits as a user does: the host writes local storage on its way out.
    ASSERT_NO_FATAL_FAILURE(restart_to_main_view());
    show_overlay();
    in_window("overlay");
    EXPECT_TRUE(wait_until([&] { return m_app->script(kOverlayState)["fontSize"] == "34px"; }))
        << m_app->script(kOverlayState).dump();
    Json at;
    EXPECT_TRUE(wait_until([&] {
        at = invoke("window.outer_position")["ok"];
        return at == Json({ { "x", 300 }, { "y", 200 } });
    })) << at.dump();
}

// cantora-offline: the document built against the development service on this port, LRCLIB stand-in included
// (`make offline`), with the stand-in serving devservice/fixtures/lrclib.
class OfflineAppFlow : public AppFlow {
protected:
    void SetUp() override
    {
#if defined(CANTORA_OFFLINE_EXECUTABLE) && defined(CANTORA_LRCLIB_FIXTURES)
        start({ "--lrclib-fixtures", CANTORA_LRCLIB_FIXTURES }, CANTORA_OFFLINE_EXECUTABLE);
#else
        GTEST_SKIP() << "cantora-offline was not built (scripts/build makes its document, ui/dist-offline)";
#endif
    }
};

constexpr char const* kWrongLyrics = "//button[normalize-space()='Wrong lyrics?']";
constexpr char const* kLyricsPanel = "//*[@role='dialog' and @aria-label='Lyrics from LRCLIB']";
constexpr char const* kUseAutomatic = "//*[@role='dialog']//button[normalize-space()='Use automatic match']";
// The panel's candidates: title, album, badge and whether each is the one shown now.
constexpr char const* kCandidates = R"(
return [...document.querySelectorAll('[data-testid="candidate"]')].map((c) => ({
  meta: c.querySelector('.candidate-meta').textContent,
  badge: c.querySelector('[data-testid="candidate-badge"]').textContent,
  current: c.getAttribute('aria-current') === 'true',
}));
)";

// "Wrong lyrics?" against the LRCLIB stand-in: three records of "Morning Light" (9101 the automatic match, 9102 a
// live version, 9103 plain lyrics only); a pick outlives a restart, and the automatic match comes back on request.
TEST_F(OfflineAppFlow, WrongLyricsListsTheLibraryRecordsKeepsThePickAcrossARestartAndGoesBackToTheAutomaticMatch)
{
    sign_in();
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Morning Light|Cantora Test Player|Scripted Album|180", "--status",
            "Playing" });
    auto first_line = [&] {
        auto lines = m_app->script(kStageState)["lines"];
        return lines.is_array() && !lines.empty() && lines[0].is_string() ? lines[0].get<std::string>() : "";
    };
    auto current_candidate = [&] {
        auto candidates = m_app->script(kCandidates);
        for (std::size_t i = 0; candidates.is_array() && i < candidates.size(); ++i)
            if (candidates[i]["current"] == true)
                return int(i);
        return -1;
    };
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return first_line() == "Morning light on the window"; })) << first_line();
    EXPECT_EQ(text_of(kOrigin), "Lyrics: LRCLIB");

    click(kWrongLyrics);
    element(kLyricsPanel);
    Json candidates;
    EXPECT_TRUE(wait_until([&] {
        candidates = m_app->script(kCandidates);
        return candidates.is_array() && candidates.size() == 3;
    })) << candidates.dump();
    ASSERT_EQ(candidates.size(), 3u) << candidates.dump();
    EXPECT_EQ(candidates[0]["meta"], "Cantora Test Player · Scripted Album");
    EXPECT_EQ(candidates[1]["meta"], "Cantora Test Player · Live at the Test Hall");
    EXPECT_EQ(candidates[2]["badge"], "Plain");
    EXPECT_EQ(current_candidate(), 0);
    EXPECT_EQ(attribute_of(kUseAutomatic, "disabled"), "true");
    screenshot("flow-wrong-lyrics.png");

    // The live version replaces the lyrics at once and is remembered for the song.
    click("(//*[@data-testid='candidate'])[2]");
    EXPECT_TRUE(wait_until([&] { return first_line() == "Live from the hall, good evening"; })) << first_line();
    EXPECT_TRUE(wait_until([&] { return current_candidate() == 1; }));
    EXPECT_TRUE(wait_until([&] { return stored("cantora.pins.v1").contains("9102"); }));

    // The restart quits as a user does: the host writes local storage on its way out.
    ASSERT_NO_FATAL_FAILURE(restart_to_main_view());
    EXPECT_TRUE(wait_until([&] { return first_line() == "Live from the hall, good evening"; })) << first_line();
    click(kWrongLyrics);
    element(kLyricsPanel);
    EXPECT_TRUE(wait_until([&] { return current_candidate() == 1; })) << m_app->script(kCandidates).dump();

    click(kUseAutomatic);
    EXPECT_TRUE(wait_until([&] { return first_line() == "Morning light on the window"; })) << first_line();
    EXPECT_TRUE(wait_until([&] { return current_candidate() == 0; })) << m_app->script(kCandidates).dump();
    EXPECT_TRUE(wait_until([&] { return attribute_of(kUseAutomatic, "disabled") == "true"; }));

    // The development service speaks plain HTTP, so the first update check fails, and the account panel says why.
    type(kLyricsPanel, "\xEE\x80\x8C"); // U+E00C is WebDriver's Escape key
    EXPECT_TRUE(wait_until([&] { return !m_app->driver().find_element("xpath", kLyricsPanel); }));
    click("//*[@data-testid='avatar']");
    EXPECT_TRUE(wait_until([&] {
        return text_of("//*[@data-testid='update-failure']")
            == "This build’s update address is not HTTPS, so it cannot check for updates";
    })) << text_of("//*[@data-testid='account-version']");
    EXPECT_TRUE(text_of("//*[@data-testid='account-version']").contains("Check failed"));
    screenshot("flow-account-update-failed.png");
}

constexpr char const* kStageScreen = "//*[@data-testid='stage']";
constexpr char const* kSyncPlain = "//button[@data-testid='sync-plain']";
constexpr char const* kSyncContinue = "//button[@data-testid='sync-continue']";
constexpr char const* kSyncLines = "//*[@data-testid='sync-lines']";
constexpr char const* kSyncDone = "//button[@data-testid='sync-done']";
constexpr char const* kMadeShare = "//button[@data-testid='made-share']";
constexpr char const* kShareSend = "//button[@data-testid='share-send']";
constexpr char const* kShareDone = "//*[@data-testid='share-done']";
// The times the timing view shows for its lines ("–:–" for a line not yet stamped).
constexpr char const* kSyncTimes
    = "return [...document.querySelectorAll('[data-testid=\"sync-line\"] .sync-time')].map((t) => t.textContent);";

// "Paper Lanterns" has plain lyrics only in the stand-in: the user times it by keyboard at known positions of the
// paused test player, keeps the draft across a restart, finishes it, sees it sung, and shares it; the stand-in's
// /get then answers synced lyrics whose stamps are the tap positions less the reaction allowance.
TEST_F(OfflineAppFlow, APlainSongIsTimedByKeyboardSungAtOnceAndSharedWithTheLibrary)
{
    sign_in();
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Paper Lanterns|Cantora Test Player|Scripted Album|150", "--status", "Paused",
            "--position", "1" });
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kStageScreen, "data-state") == "plain"; }))
        << attribute_of(kStageScreen, "data-state");
    click(kSyncPlain);
    element(kSyncLines);

    // The player sits at each position while the key is pressed; the clock of a paused player reads it exactly.
    auto tap_at = [&](double seconds, std::string const& elapsed) {
        EXPECT_EQ(player.send("position " + std::to_string(seconds)).rfind("ok", 0), 0u);
        EXPECT_TRUE(wait_until([&] { return text_of("//*[@data-testid='elapsed']") == elapsed; }))
            << text_of("//*[@data-testid='elapsed']");
        type(kSyncLines, " ");
    };
    tap_at(4.5, "0:04");
    tap_at(9.5, "0:09");
    EXPECT_TRUE(wait_until([&] {
        return m_app->script(kSyncTimes) == Json({ "00:04.35", "00:09.35", "–:–" });
    })) << m_app->script(kSyncTimes).dump();
    screenshot("flow-sync-dark.png");

    // An unfinished timing is kept for the song and offered again after a restart.
    EXPECT_TRUE(wait_until([&] { return stored("cantora.syncDrafts.v1").contains("9.35"); }));
    ASSERT_NO_FATAL_FAILURE(restart_to_main_view());
    click(kSyncContinue);
    element(kSyncLines);
    EXPECT_TRUE(wait_until([&] {
        return m_app->script(kSyncTimes) == Json({ "00:04.35", "00:09.35", "–:–" });
    })) << m_app->script(kSyncTimes).dump();

    // The light theme, chosen in the display panel over the timing view.
    click("//button[contains(@class, 'display-button')]");
    click("//*[@role='dialog']//button[@aria-label='Milk']");
    EXPECT_TRUE(wait_until([&] { return text_of("//*[@data-testid='theme-caption']").starts_with("Milk"); }));
    click("//*[@data-testid='backdrop']");
    tap_at(14.5, "0:14");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kSyncDone, "disabled").empty(); }));
    screenshot("flow-sync-light.png");
    click(kSyncDone);

    // Sung at once, under its own origin.
    EXPECT_TRUE(wait_until([&] { return attribute_of(kStageScreen, "data-state") == "lines"; }))
        << attribute_of(kStageScreen, "data-state");
    EXPECT_EQ(text_of(kOrigin), "Timed by you");
    EXPECT_EQ(player.send("position 10").rfind("ok", 0), 0u);
    EXPECT_TRUE(wait_until([&] {
        auto lines = m_app->script(kStageState);
        return lines["index"] == 1 && lines["lines"][1] == "Every wish a little light";
    })) << m_app->script(kStageState).dump();

    click(kMadeShare);
    EXPECT_TRUE(wait_until([&] {
        return text_of("//*[@data-testid='share-synced']").contains("[00:14.35]Carry me home");
    })) << text_of("//*[@data-testid='share-synced']");
    screenshot("flow-share-consent.png");
    click(kShareSend);
    EXPECT_TRUE(wait_until([&] {
        return text_of(kShareDone) == "Shared with LRCLIB. Other people can now sing along to this song.";
    })) << text_of("//*[@data-testid='share-dialog']");

    auto record = m_app->driver().execute_async(R"(
const done = arguments[arguments.length - 1];
fetch(arguments[0]).then((r) => r.json()).then(done, (e) => done(String(e)));
)",
        Json::array({ "http://127.0.0.1:" + std::to_string(kServicePort)
            + "/lrclib/api/get?track_name=Paper+Lanterns&artist_name=Cantora+Test+Player&album_name=Scripted+Album"
              "&duration=150" }));
    ASSERT_TRUE(record) << record.error();
    ASSERT_TRUE(record->is_object()) << record->dump();
    EXPECT_EQ((*record)["syncedLyrics"],
        "[00:04.35]Paper lanterns on the water\n[00:09.35]Every wish a little light\n"
        "[00:14.35]Carry me home");
    EXPECT_EQ((*record)["plainLyrics"], "Paper lanterns on the water\nEvery wish a little light\nCarry me home");
    EXPECT_EQ((*record)["duration"], 150);
}

} // namespace

constexpr char const* kStage = "//*[@data-testid='stage']";
constexpr char const* kFollowOthers = "//button[@data-testid='follow-others']";
constexpr char const* kFollowAll = "//input[@data-testid='follow-all']";
constexpr char const* kLyricsFolder = "//input[@data-testid='lyrics-folder']";
constexpr char const* kSourceChip = "//*[@data-testid='source-chip']";
constexpr char const* kBackdrop = "//*[@data-testid='backdrop']";

// A user's own music, with no network: another player (posing as Rhythmbox) plays a local MP3 whose tags hold
// synced lyrics. Until "Follow other players" is on, the idle screen names the player; its one button turns the
// setting on, and the lyrics of the song file sing along with their label. A song without a file finds its
// lyrics in the lyrics folder set in the display panel; turning the setting off goes back to the idle screen.
TEST_F(AppFlow, AnotherPlayersOwnFilesSingAlongFromTheirTagsAndTheLyricsFolder)
{
    linux_tests::ScratchFolder music;
    auto song = music / "Local Song.mp3";
    linux_tests::write_mp3(song);
    linux_tests::tag_mp3_sylt(
        song, { { 1000, "Own line one" }, { 20'000, "Own line two" }, { 90'000, "Own line three" } });
    // A FIFO where the .lrc beside the song would be: left alone, and said so.
    ASSERT_EQ(::mkfifo((music / "Local Song.lrc").c_str(), 0600), 0);
    std::filesystem::create_directory(music / "lyrics");
    linux_tests::write_file(
        music / "lyrics" / "band - folder song.LRC", "[00:01.00]Folder line one\n[00:30.00]Folder line two\n");

    sign_in();
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "rhythmbox", "--identity", "Rhythmbox", "--track", "Local Song|Band|Album|200", "--track",
            "Folder Song|Band|Album|180", "--url", linux_tests::file_url(song), "--position", "25", "--status",
            "Playing" });

    // Off by default: the idle screen names the other player.
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kStage, "data-state") == "elsewhere"; }))
        << attribute_of(kStage, "data-state");
    // The player's name is set into the sentence as an isolate (FSI ... PDI).
    EXPECT_TRUE(text_of(kStage).contains("\u2068Rhythmbox\u2069 is playing")) << text_of(kStage);
    EXPECT_TRUE(text_of(kNowPlaying).contains("Nothing playing")) << text_of(kNowPlaying);
    screenshot("flow-own-music-elsewhere.png");

    // One button turns it on: the player is followed and its song file's lyrics fill as it plays.
    click(kFollowOthers);
    EXPECT_TRUE(wait_until([&] { return text_of(kSourceChip).contains("Rhythmbox"); })) << text_of(kSourceChip);
    EXPECT_TRUE(text_of(kNowPlaying).contains("Local Song")) << text_of(kNowPlaying);
    EXPECT_TRUE(wait_until([&] { return m_app->script(kStageState)["lines"].size() == 3; }))
        << m_app->script(kStageState).dump();
    EXPECT_EQ(m_app->script(kStageState)["lines"][0], "Own line one");
    EXPECT_EQ(text_of(kOrigin), "From the song file");
    // Position 25 s: the second line is being sung and its fill moves on.
    EXPECT_TRUE(wait_until([&] {
        auto state = m_app->script(kStageState);
        return state["index"] == 1 && state["fill"].is_number() && state["fill"].get<double>() > 0;
    })) << m_app->script(kStageState).dump();
    screenshot("flow-own-music-song-file.png");

    // "Wrong lyrics?" lists the song file's lyrics beside the library's (unreachable here), marked as shown.
    click("//button[normalize-space()='Wrong lyrics?']");
    auto local = m_app->wait_for("//*[@data-testid='local-candidates']//button[@data-source='file']");
    ASSERT_TRUE(local) << local.error();
    EXPECT_EQ(
        attribute_of("//*[@data-testid='local-candidates']//button[@data-source='file']", "aria-current"), "true");
    EXPECT_TRUE(text_of("//*[@data-testid='local-candidates']").contains("From the song file"))
        << text_of("//*[@data-testid='local-candidates']");
    EXPECT_EQ(text_of("//*[@data-testid='local-problem']"),
        "Local Song.lrc isn’t an ordinary file, so Cantora leaves it alone.");
    screenshot("flow-own-music-wrong-lyrics.png");
    click(kBackdrop);

    // The lyrics folder, typed into the display panel, serves a song the player gives no file for.
    click(kDisplay);
    EXPECT_EQ(m_app->script("return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.checked;",
                  Json::array({ kFollowAll })),
        true);
    type(kLyricsFolder, (music / "lyrics").string() + "\xEE\x80\x87"); // then Enter
    screenshot("flow-own-music-display-panel.png");
    click(kBackdrop);
    EXPECT_TRUE(player.send("next").starts_with("ok"));
    EXPECT_TRUE(wait_until([&] {
        auto lines = m_app->script(kStageState)["lines"];
        return lines.is_array() && !lines.empty() && lines[0] == "Folder line one";
    })) << m_app->script(kStageState).dump();
    EXPECT_EQ(text_of(kOrigin), "From your lyrics folder");
    screenshot("flow-own-music-folder.png");

    // Off again: the other player is only named.
    click(kDisplay);
    click(kFollowAll);
    click(kBackdrop);
    EXPECT_TRUE(wait_until([&] { return attribute_of(kStage, "data-state") == "elsewhere"; }))
        << attribute_of(kStage, "data-state");
}

// Song files that break their reader, played by another player: chapter frames nested 30,000 deep and a moov box
// nested 100,000 deep (each crashed the whole program once), and 2 GiB of zeros named .mp3 (minutes of reading).
// The program stays up, "Wrong lyrics?" names each file it could not read, and the next song's own lyrics sing.
TEST_F(OfflineAppFlow, SongFilesThatBreakTheirReaderLeaveTheProgramUpAndTheNextSongSings)
{
    linux_tests::ScratchFolder music;
    linux_tests::write_nested_chapters_mp3(music / "Chapters.mp3", 30'000);
    linux_tests::write_nested_moov_mp4(music / "Boxes.m4a", 100'000);
    linux_tests::write_file(music / "Zeros.mp3", "");
    std::filesystem::resize_file(music / "Zeros.mp3", std::uintmax_t(2) << 30); // sparse: no disk space
    linux_tests::write_mp3(music / "Good.mp3");
    linux_tests::tag_mp3_sylt(music / "Good.mp3", { { 1000, "Still singing" }, { 60'000, "Second line" } });
    struct Hostile {
        char const* title;
        char const* file;
    };
    Hostile const hostile[]
        = { { "Deep Chapters", "Chapters.mp3" }, { "Deep Boxes", "Boxes.m4a" }, { "Two Gigabytes", "Zeros.mp3" } };
    std::vector<std::string> args { "--name", "rhythmbox", "--identity", "Rhythmbox" };
    for (auto const& song : hostile) {
        args.push_back("--track");
        args.push_back(std::string(song.title) + "|Band|Album|200|" + linux_tests::file_url(music / song.file));
    }
    args.insert(args.end(),
        { "--track", "Good Song|Band|Album|200|" + linux_tests::file_url(music / "Good.mp3"), "--position", "5",
            "--status", "Playing" });

    sign_in();
    linux_tests::TestPlayer player(environment_with({}), args);
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kStage, "data-state") == "elsewhere"; }))
        << attribute_of(kStage, "data-state");
    click(kFollowOthers);
    for (auto const& song : hostile) {
        EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains(song.title); })) << text_of(kNowPlaying);
        // Nothing else has lyrics for it: the stage says so and "Wrong lyrics?" says why the file gave none.
        auto stage = m_app->wait_for("//*[@data-testid='wrong-lyrics-stage']");
        ASSERT_TRUE(stage) << song.title << ": " << stage.error();
        click("//*[@data-testid='wrong-lyrics-stage']");
        EXPECT_TRUE(wait_until([&] {
            return text_of("//*[@data-testid='local-problem']")
                == std::string("Cantora couldn’t read ") + song.file + ".";
        })) << song.title
            << ": " << text_of("//*[@data-testid='local-problem']");
        screenshot(std::string("flow-hostile-song-") + song.file + ".png");
        click(kBackdrop);
        EXPECT_TRUE(player.send("next").starts_with("ok"));
    }
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Good Song"); })) << text_of(kNowPlaying);
    EXPECT_TRUE(wait_until([&] {
        auto lines = m_app->script(kStageState)["lines"];
        return lines.is_array() && !lines.empty() && lines[0] == "Still singing";
    })) << m_app->script(kStageState).dump();
    EXPECT_EQ(text_of(kOrigin), "From the song file");
    screenshot("flow-hostile-song-next-sings.png");
}

// The import that drew 20,000 parts of one line at once: in the real window a line of 20,000 word times is sung
// as rows of a bounded number of parts, each filling in turn. The longest gap between the window's frames while a
// file is imported is recorded (RecordProperty) as a figure, not a limit: speed is measured by the bench.
TEST_F(AppFlow, ALineOf20000WordTimesIsImportedAndSungRowByRow)
{
    sign_in();
    linux_tests::TestPlayer player(environment_with({}),
        { "--name", "spotify", "--track", "Word Storm|Test Artist|Test Album|240", "--position", "0", "--status",
            "Playing" });
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Word Storm"); })) << text_of(kNowPlaying);
    in_window("main");
    // Imports a small file or one line of a word every 10 ms from 0:00 (<m:ss.cc>a, 240 kB), as the picker hands
    // it over, and keeps the gaps between the frames of the next 4 s (a loaded machine draws fewer of them: the
    // figure is what matters, not how many frames came).
    constexpr char const* kImport = R"(
const stamp = (i) => `<${Math.floor(i / 6000)}:${String(Math.floor(i / 100) % 60).padStart(2, '0')}.${String(i % 100).padStart(2, '0')}>`;
const text = arguments[0] ? '[00:00.50]Hello there\n[00:30.00]Second line\n' : `[0:00.00]${Array.from({ length: 20000 }, (_, i) => `${stamp(i)}a `).join('')}`;
window.__gaps = [];
window.__gapsDone = false;
const first = performance.now();
let last = first;
const tick = (now) => { window.__gaps.push(now - last); last = now; if (now - first < 4000) requestAnimationFrame(tick); else window.__gapsDone = true; };
requestAnimationFrame(tick);
const input = document.querySelector('[data-testid="lrc-picker"]');
const files = new DataTransfer();
files.items.add(new File([text], 'storm.lrc', { type: 'text/plain' }));
input.files = files.files;
input.dispatchEvent(new Event('change', { bubbles: true }));
return true;
)";
    auto longest_gap = [&] {
        EXPECT_TRUE(wait_until([&] { return m_app->script("return window.__gapsDone === true;") == true; }))
            << "the window drew no frame for 30 s";
        return m_app->script("return Math.round(Math.max(...window.__gaps));").dump();
    };
    ASSERT_EQ(m_app->script(kImport, Json::array({ true })), true);
    EXPECT_TRUE(wait_until([&] { return text_of(kOrigin) == "Lyrics: your .lrc"; })) << text_of(kOrigin);
    RecordProperty("first_import_longest_frame_gap_ms", longest_gap());

    ASSERT_EQ(m_app->script(kImport, Json::array({ false })), true);
    EXPECT_TRUE(wait_until([&] {
        auto state = m_app->script(kStageState);
        return state["lines"].size() > 2 && state["lines"][0].get<std::string>().starts_with("a a a");
    })) << m_app->script(kStageState).dump();
    RecordProperty("word_line_longest_frame_gap_ms", longest_gap());
    // The current row has a bounded number of parts, and the song moves its fill on, row after row.
    auto parts = m_app->script("return document.querySelector('.line.current').querySelectorAll('[data-seg]').length;");
    EXPECT_TRUE(parts.is_number() && parts.get<int>() > 0 && parts.get<int>() <= 48) << parts.dump();
    auto before = m_app->script(kStageState);
    EXPECT_TRUE(wait_until([&] {
        auto now = m_app->script(kStageState);
        return now["index"].get<int>() > before["index"].get<int>() && now["fill"].get<double>() > 0;
    })) << before.dump()
        << m_app->script(kStageState).dump();
    screenshot("flow-word-line.png");
}

// A song's own files are read again when it starts again: a .lrc dropped into the lyrics folder while "No synced
// lyrics" shows is used once the player has quit and come back with the song, and the song file's tags once the
// player names the file behind the same song.
TEST_F(OfflineAppFlow, ASongThatStartsAgainReadsItsOwnFilesAgain)
{
    linux_tests::ScratchFolder music;
    std::filesystem::create_directory(music / "lyrics");
    linux_tests::write_mp3(music / "Later Song.mp3");
    linux_tests::tag_mp3_sylt(music / "Later Song.mp3", { { 1000, "From the tags at last" } });
    std::vector<std::string> const player_args { "--name", "rhythmbox", "--identity", "Rhythmbox", "--track",
        "Warm Up|Band|Album|100", "--status", "Playing" };

    sign_in();
    auto player = std::make_unique<linux_tests::TestPlayer>(environment_with({}), player_args);
    in_window("main");
    EXPECT_TRUE(wait_until([&] { return attribute_of(kStage, "data-state") == "elsewhere"; }))
        << attribute_of(kStage, "data-state");
    click(kFollowOthers);
    click(kDisplay);
    type(kLyricsFolder, (music / "lyrics").string() + "\xEE\x80\x87"); // then Enter
    click(kBackdrop);
    EXPECT_TRUE(player->send("track Later Song|Band|Album|200").starts_with("ok"));
    EXPECT_TRUE(wait_until([&] { return text_of(kNowPlaying).contains("Later Song"); })) << text_of(kNowPlaying);
    ASSERT_TRUE(m_app->wait_for("//*[@data-testid='stage-notFound']"));

    // The user puts a file in the lyrics folder; the player quits and comes back with the same song.
    linux_tests::write_file(music / "lyrics" / "Band - Later Song.lrc", "[00:01.00]Dropped in meanwhile\n");
    player->quit();
    player.reset();
    EXPECT_TRUE(wait_until([&] { return !text_of(kNowPlaying).contains("Later Song"); })) << text_of(kNowPlaying);
    auto again = player_args;
    again[5] = "Later Song|Band|Album|200";
    player = std::make_unique<linux_tests::TestPlayer>(environment_with({}), again);
    EXPECT_TRUE(wait_until([&] {
        auto lines = m_app->script(kStageState)["lines"];
        return lines.is_array() && !lines.empty() && lines[0] == "Dropped in meanwhile";
    })) << m_app->script(kStageState).dump();
    EXPECT_EQ(text_of(kOrigin), "From your lyrics folder");
    screenshot("flow-song-again-folder.png");

    // The same song, now with its file: the tags come first.
    EXPECT_TRUE(player->send("track Later Song|Band|Album|200|" + linux_tests::file_url(music / "Later Song.mp3"))
                    .starts_with("ok"));
    EXPECT_TRUE(wait_until([&] {
        auto lines = m_app->script(kStageState)["lines"];
        return lines.is_array() && !lines.empty() && lines[0] == "From the tags at last";
    })) << m_app->script(kStageState).dump();
    EXPECT_EQ(text_of(kOrigin), "From the song file");
}
