// Web views painted over another window under the compositing manager, made as the host makes them
// (their rendering policy included): the page shows, the window below shows through the transparent
// overlay, and text that changes leaves nothing of the old text behind, on the transparent view
// (composited) and on an opaque one (painted without compositing on this GPU-less display).
// Screenshots of the screen go to the artifacts folder. Measured: the same view with WebKit's compositing turned off
// keeps every old frame (30,803 stale pixels here), which is why a transparent view keeps compositing.
#include "linux/overlay_gtk_env.h"
#include "platform/linux/gtk_web_window.h"
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

using namespace cantora;
using namespace cantora::platform::linux_backend;
using cantora::testing_env::spin_for;
using cantora::testing_env::spin_until;

namespace {

constexpr int kX = 60, kY = 60, kWidth = 640, kHeight = 170;

// Words of very different shapes every 150 ms, then one narrow letter at the left.
constexpr char const* kPage = R"(<!doctype html><html><body style="margin:0;background:BACKGROUND">
<div id="t" style="font:bold 72px sans-serif;color:#fff;white-space:nowrap;padding:20px"></div>
<script>
const words = ["WWWWWWWW", "########", "MMMMMMMM", "@@@@@@@@"];
const t = document.getElementById("t");
let i = 0;
const timer = setInterval(() => {
  t.textContent = words[i++ % words.length];
  if (i > 16) { clearInterval(timer); t.textContent = "I"; requestAnimationFrame(() => { document.title = "done"; }); }
}, 150);
</script></body></html>)";

bool compositor_running()
{
    auto* screen = gdk_screen_get_default();
    return screen && gdk_screen_is_composited(screen);
}

struct Pixel {
    int r, g, b;
};

Pixel at(GdkPixbuf* shot, int x, int y)
{
    auto const* row = gdk_pixbuf_get_pixels(shot) + y * gdk_pixbuf_get_rowstride(shot);
    auto const* p = row + x * gdk_pixbuf_get_n_channels(shot);
    return { p[0], p[1], p[2] };
}

bool is_below_colour(Pixel p)
{
    return p.r < 24 && p.g < 24 && p.b > 230;
}
bool is_page_colour(Pixel p)
{
    return p.r > 20 && p.r < 44 && p.g > 20 && p.g < 44 && p.b > 20 && p.b < 44;
} // #202020
bool is_text_colour(Pixel p)
{
    return p.r > 200 && p.g > 200 && p.b > 200;
}

void save(GdkPixbuf* shot, std::string const& name)
{
    char const* folder = std::getenv("CANTORA_ARTIFACTS_DIR");
    if (!folder || !*folder)
        return;
    auto path = std::string(folder) + "/" + name;
    gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
}

struct PaintCase {
    bool transparent;
    char const* name;
};

class ViewPaintTest : public ::testing::TestWithParam<PaintCase> { };

} // namespace

TEST_P(ViewPaintTest, ChangingTextOverAnotherWindowLeavesNoOldFrames)
{
    auto const& paint = GetParam();
    if (!testing_env::gtk_ready())
        GTEST_SKIP() << "needs an X display (scripts/headless)";
    if (!compositor_running())
        GTEST_SKIP() << "needs a compositing manager (scripts/headless starts xcompmgr)";

    GtkWidget* below = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(below), FALSE);
    gtk_window_move(GTK_WINDOW(below), 0, 0);
    gtk_window_set_default_size(GTK_WINDOW(below), kX * 2 + kWidth, kY * 2 + kHeight);
    gtk_widget_set_app_paintable(below, TRUE);
    g_signal_connect(below, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_paint(cr);
        return TRUE;
    }),
        nullptr);
    gtk_widget_show(below);

    WindowConfig config;
    config.label = "overlay";
    config.width = kWidth;
    config.height = kHeight;
    config.resizable = false;
    config.decorations = false;
    config.transparent = paint.transparent;
    config.focus = false;
    config.focusable = false;
    auto* context = webkit_web_context_new();
    GtkWebWindow overlay(config, context, nullptr, false, nullptr);
    gtk_window_move(GTK_WINDOW(overlay.gtk_window()), kX, kY);
    gtk_widget_show(overlay.gtk_window());
    if (!paint.transparent) {
        // No GPU here: the host paints opaque views without compositing.
        EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(overlay.web_view())),
            WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    std::string page = kPage;
    page.replace(page.find("BACKGROUND"), 10, paint.transparent ? "transparent" : "#202020");
    webkit_web_view_load_html(overlay.web_view(), page.c_str(), nullptr);

    ASSERT_TRUE(spin_until(
        [&] {
            char const* title = webkit_web_view_get_title(overlay.web_view());
            return title && std::string_view(title) == "done";
        },
        std::chrono::seconds(20)));
    spin_for(std::chrono::milliseconds(600));

    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), kX, kY, kWidth, kHeight);
    ASSERT_TRUE(shot);
    save(shot, std::string("paint-") + paint.name + ".png");

    // The narrow "I" shows; everything right of it is the window below, untouched by the old words.
    int text = 0, stale = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            auto p = at(shot, x, y);
            if (x < 70 && is_text_colour(p))
                ++text;
            if (x >= 90 && !(paint.transparent ? is_below_colour(p) : is_page_colour(p)))
                ++stale;
        }
    }
    g_object_unref(shot);
    EXPECT_GT(text, 100) << "the page's text is not on the screen";
    EXPECT_EQ(stale, 0) << "pixels of old frames or an opaque background right of the last text";

    gtk_widget_destroy(below);
    g_object_unref(context);
}

INSTANTIATE_TEST_SUITE_P(Views, ViewPaintTest,
    ::testing::Values(PaintCase { true, "transparent-overlay" }, PaintCase { false, "opaque-view" }),
    [](auto const& info) { return info.param.transparent ? "TransparentOverlay" : "OpaqueView"; });
