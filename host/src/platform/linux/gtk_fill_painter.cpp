#include "platform/linux/gtk_fill_painter.h"
#include <algorithm>
#include <cmath>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cantora::platform::linux_backend {

namespace {

// An edge that moves again within this long keeps the frame clock running; a longer hold waits on a timer.
constexpr double kHoldSeconds = 0.02;
// Frames come on the clock's beat: a frame this much early still counts as on the rate's beat.
constexpr double kBeatSlackMs = 8;
// One frame of the frame clock, ms.
constexpr double kFrameMs = 1000.0 / 60;
// A timer wakes this much before a key, so the frame that draws it is the one nearest its moment.
constexpr double kWakeLeadMs = 4;

double monotonic_ms()
{
    return double(g_get_monotonic_time()) / 1000.0;
}

struct SnapshotRequest {
    GtkFillPainter* painter;
    std::int64_t layout;
};

// The page as the view shows it (the row's own text given way) with one copy of the row laid over it from
// `shift` pixels below: what a band shows on its side of the edge.
SurfacePtr compose_band(cairo_surface_t* page, int shift)
{
    int width = cairo_image_surface_get_width(page);
    int height = std::min(cairo_image_surface_get_height(page), shift);
    SurfacePtr band(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, std::max(1, height)));
    cairo_t* cr = cairo_create(band.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, page, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, page, 0, -shift);
    cairo_paint(cr);
    cairo_destroy(cr);
    return band;
}

} // namespace

void SurfaceDestroy::operator()(cairo_surface_t* surface) const noexcept
{
    cairo_surface_destroy(surface);
}

GtkFillPainter::GtkFillPainter(WebKitWebView* view)
    : m_view(view)
{
    m_signals.push_back(connect_guarded<gboolean(GtkWidget*, cairo_t*)>(
        m_view, "draw",
        [this](GtkWidget*, cairo_t* cr) {
            draw(cr);
            return FALSE;
        },
        G_CONNECT_AFTER));
    // A new document starts with nothing of the old one's fill.
    m_signals.push_back(connect_guarded<void(WebKitWebView*, WebKitLoadEvent)>(
        m_view, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
            if (event == WEBKIT_LOAD_STARTED)
                stop();
        }));
}

GtkFillPainter::~GtkFillPainter()
{
    if (m_snapshot)
        g_cancellable_cancel(m_snapshot.get());
    end_tick();
    end_wait();
}

void GtkFillPainter::play(FillPlay play)
{
    if (m_shown && m_shown->play.layout == play.layout) {
        // The same picture under another clock (a seek, a pause): drawn at once.
        m_shown->play = std::move(play);
        m_pending.reset();
        advance(monotonic_ms(), false);
        follow(monotonic_ms());
        return;
    }
    bool taking = m_pending && m_pending->layout == play.layout;
    m_pending = std::move(play);
    if (!taking)
        take_picture(m_pending->layout);
}

void GtkFillPainter::stop()
{
    if (m_snapshot)
        g_cancellable_cancel(m_snapshot.get());
    m_snapshot.reset();
    m_pending.reset();
    damage_rows();
    m_shown.reset();
    end_tick();
    end_wait();
}

void GtkFillPainter::take_picture(std::int64_t layout)
{
    if (m_snapshot)
        g_cancellable_cancel(m_snapshot.get());
    m_snapshot.reset(g_cancellable_new());
    webkit_web_view_get_snapshot(
        m_view, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, m_snapshot.get(),
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<SnapshotRequest> request(static_cast<SnapshotRequest*>(data));
            GError* error = nullptr;
            SurfacePtr picture(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error));
            if (error) {
                // Cancelled: the painter may be gone; any other failure keeps the old picture.
                g_error_free(error);
                return;
            }
            request->painter->picture_taken(std::move(picture), request->layout);
        },
        new SnapshotRequest { this, layout });
}

void GtkFillPainter::picture_taken(SurfacePtr picture, std::int64_t layout)
{
    m_snapshot.reset();
    if (!m_pending || m_pending->layout != layout || !picture)
        return;
    // Its pixels are the schedule's device pixels, whatever scale WebKit gave it.
    cairo_surface_set_device_scale(picture.get(), 1, 1);
    damage_rows();
    auto sung = compose_band(picture.get(), m_pending->sung_shift);
    auto unsung = compose_band(picture.get(), m_pending->unsung_shift);
    m_shown = Shown { std::move(*m_pending), std::move(sung), std::move(unsung), {} };
    m_pending.reset();
    double now = monotonic_ms();
    double t = m_shown->play.clock.time_at(now);
    for (auto const& row : m_shown->play.rows)
        m_shown->drawn.push_back(edge_pixel(row, t));
    m_last_frame_ms = now;
    damage_rows();
    follow(now);
}

void GtkFillPainter::advance(double now_ms, bool paced)
{
    if (!m_shown)
        return;
    auto const& play = m_shown->play;
    double t = play.clock.time_at(now_ms);
    bool moved = false;
    for (std::size_t i = 0; i < play.rows.size(); ++i)
        moved = moved || edge_pixel(play.rows[i], t) != m_shown->drawn[i];
    if (!moved || (paced && now_ms - m_last_frame_ms < 1000.0 / play.rate - kBeatSlackMs))
        return;
    m_last_frame_ms = now_ms;
    for (std::size_t i = 0; i < play.rows.size(); ++i) {
        auto const& row = play.rows[i];
        int edge = edge_pixel(row, t);
        int before = m_shown->drawn[i];
        if (edge == before)
            continue;
        damage(std::min(edge, before), row.y, std::abs(edge - before), row.height);
        m_shown->drawn[i] = edge;
    }
}

double GtkFillPainter::next_motion_in(double now_ms) const
{
    if (!m_shown || !m_shown->play.clock.running)
        return INFINITY;
    double t = m_shown->play.clock.time_at(now_ms);
    double next = INFINITY;
    for (auto const& row : m_shown->play.rows)
        next = std::min(next, next_edge_motion(row.edge, t));
    return next - t;
}

void GtkFillPainter::follow(double now_ms)
{
    double in = next_motion_in(now_ms);
    if (in <= kHoldSeconds) {
        end_wait();
        if (!m_tick)
            m_tick = gtk_widget_add_tick_callback(
                GTK_WIDGET(m_view),
                [](GtkWidget*, GdkFrameClock* clock, gpointer data) -> gboolean {
                    return static_cast<GtkFillPainter*>(data)->on_tick(clock);
                },
                this, nullptr);
        return;
    }
    end_tick();
    wait(in);
}

void GtkFillPainter::wait(double seconds)
{
    end_wait();
    if (!std::isfinite(seconds))
        return;
    auto delay = guint(std::max(1.0, seconds * 1000.0 - kWakeLeadMs));
    m_wait = g_timeout_add(
        delay,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<GtkFillPainter*>(data);
            self->m_wait = 0;
            self->follow(monotonic_ms());
            return G_SOURCE_REMOVE;
        },
        this);
}

int GtkFillPainter::on_tick(GdkFrameClock* clock)
{
    double now = double(gdk_frame_clock_get_frame_time(clock)) / 1000.0;

    advance(now, true);
    double in = next_motion_in(now);
    if (in <= kHoldSeconds) {
        // Moving at a capped rate: the frames between two beats draw nothing, so the clock sleeps through them.
        double beat = m_last_frame_ms + 1000.0 / m_shown->play.rate - now;
        if (beat <= kFrameMs)
            return G_SOURCE_CONTINUE;
        in = beat / 1000.0; // the timer wakes a little early, and the restarted clock draws at once
    }
    m_tick = 0; // removed by this answer
    wait(in);
    return G_SOURCE_REMOVE;
}

void GtkFillPainter::draw(cairo_t* cr)
{
    if (!m_shown)
        return;
    auto const& play = m_shown->play;
    int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_view)));
    cairo_save(cr);
    cairo_scale(cr, 1.0 / scale, 1.0 / scale);
    // The bands are the page's own pixels with the row's text on them: they replace what the view drew there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    auto paint = [&](cairo_surface_t* band, int x, int y, int width, int height) {
        if (width <= 0 || height <= 0)
            return;
        cairo_save(cr);
        cairo_rectangle(cr, x, y, width, height);
        cairo_clip(cr);
        cairo_set_source_surface(cr, band, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    for (std::size_t i = 0; i < play.rows.size(); ++i) {
        auto const& row = play.rows[i];
        int edge = std::clamp(m_shown->drawn[i], row.x, row.x + row.width);
        paint(m_shown->sung.get(), row.x, row.y, edge - row.x, row.height);
        paint(m_shown->unsung.get(), edge, row.y, row.x + row.width - edge, row.height);
    }
    cairo_restore(cr);
}

void GtkFillPainter::damage(int x, int y, int width, int height)
{
    int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(m_view)));
    int left = int(std::floor(double(x) / scale));
    int top = int(std::floor(double(y) / scale));
    int right = int(std::ceil(double(x + width) / scale));
    int bottom = int(std::ceil(double(y + height) / scale));
    gtk_widget_queue_draw_area(GTK_WIDGET(m_view), left, top, right - left, bottom - top);
}

void GtkFillPainter::damage_rows()
{
    if (!m_shown)
        return;
    for (auto const& row : m_shown->play.rows)
        damage(row.x, row.y, row.width, row.height);
}

void GtkFillPainter::end_tick()
{
    if (m_tick)
        gtk_widget_remove_tick_callback(GTK_WIDGET(m_view), m_tick);
    m_tick = 0;
}

void GtkFillPainter::end_wait()
{
    if (m_wait)
        g_source_remove(m_wait);
    m_wait = 0;
}

} // namespace cantora::platform::linux_backend
