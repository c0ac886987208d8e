#pragma once
// Draws the desktop lyrics' moving fill over a web view. Event-loop thread.
#include "platform/linux/glib_handles.h"
#include "platform/overlay_fill.h"
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _GdkFrameClock GdkFrameClock;
typedef struct _GCancellable GCancellable;
typedef struct _WebKitWebView WebKitWebView;

namespace cantora::platform::linux_backend {

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const noexcept;
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

// The row's sung and unsung copies are taken from the page as one picture per layout (WebKit's snapshot of
// the document, transparent background, the copies laid below what the window shows), each laid over the
// page's own pixels, and drawn clipped at each row's edge after WebKit has drawn the view, in place of what it
// drew there: a composited view drawn again without a frame of its own leaves holes, so the bands never rely
// on it. The old picture stays until the new one is taken, so a line change never shows an empty row. Moving
// edges follow the window's frame clock (at most the schedule's rate) and only the columns an edge crossed are
// drawn again: WebKit paints nothing for it. While every edge holds (a word's wait, a pause) a timer waits
// for the next key instead of frames.
class GtkFillPainter final : public OverlayFillPainter {
public:
    explicit GtkFillPainter(WebKitWebView* view);
    ~GtkFillPainter() override;
    GtkFillPainter(GtkFillPainter const&) = delete;
    GtkFillPainter& operator=(GtkFillPainter const&) = delete;

    void play(FillPlay play) override;
    void stop() override;

private:
    struct Shown {
        FillPlay play;
        SurfacePtr sung;        // the page with the sung copy of the row on it
        SurfacePtr unsung;      // and with the unsung one
        std::vector<int> drawn; // each row's edge as drawn, device pixels
    };

    void take_picture(std::int64_t layout);
    void picture_taken(SurfacePtr picture, std::int64_t layout);
    // Moves the drawn edges to host time `now_ms`; `paced`: not sooner than the rate allows.
    void advance(double now_ms, bool paced);
    // Seconds until an edge moves next (infinity: not before the next schedule).
    double next_motion_in(double now_ms) const;
    // Ticks while an edge moves, else waits on a timer for the next key.
    void follow(double now_ms);
    void wait(double seconds);
    int on_tick(GdkFrameClock* clock);
    void draw(cairo_t* cr);
    void damage(int x, int y, int width, int height);
    void damage_rows();
    void end_tick();
    void end_wait();

    WebKitWebView* m_view;
    std::optional<Shown> m_shown;
    std::optional<FillPlay> m_pending; // waits for its picture
    ObjectPtr<GCancellable> m_snapshot;
    unsigned m_tick { 0 };
    unsigned m_wait { 0 };
    double m_last_frame_ms { -1e300 };
    std::vector<SignalGuard> m_signals;
};

} // namespace cantora::platform::linux_backend
