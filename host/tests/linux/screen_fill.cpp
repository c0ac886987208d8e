/*
 * Turns a screenshot of a lyric row into numbers a test can check. A computed style colour goes
 * through parse_css_colour and over to become the opaque colour seen on the screen, and
 * dominant_colour supplies the background. With those, read_fill places each pixel on the line
 * from the background to either text colour, reduces columns to letters and searches for the best
 * edge between them. No state is kept between calls; save_png is the one function here that
 * touches the disk.
 */
#include "linux/screen_fill.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <map>
#include <tuple>
#include <vector>

namespace cantora::app_tests {

namespace {

// Signed and wider than a pixel, because channel differences run from -255 to 255.
struct Vec {
    double r, g, b;
};

Vec minus(Rgb a, Rgb b)
{
    return { double(a.r) - b.r, double(a.g) - b.g, double(a.b) - b.b };
}

double dot(Vec a, Vec b)
{
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

// How far along background → colour the pixel lies (0 background, 1 the colour), and how far off that line it
// is, as a share of the line's length.
struct Blend {
    double along;
    double off;
};

// Projects the pixel onto the background-to-colour line. With a black background, a colour of
// (200, 200, 200) and a pixel of (100, 100, 100), along is 60000 / 120000 = 0.5 and off is 0.
Blend blend(Rgb pixel, Rgb colour, Rgb background)
{
    Vec line = minus(colour, background), d = minus(pixel, background);
    double length2 = dot(line, line);
    // Channels are whole numbers, so a squared length below 1 means the colour equals the
    // background. That would divide by zero; the huge off makes read_fill reject the pixel
    // instead.
    if (length2 < 1)
        return { 0, 1e9 };
    double along = dot(d, line) / length2;
    // What remains after removing the part along the line is the perpendicular distance, still in
    // channel units until it is divided by the line's length.
    Vec rest { d.r - along * line.r, d.g - along * line.g, d.b - along * line.b };
    return { along, std::sqrt(dot(rest, rest) / length2) };
}

} // namespace

std::optional<CssColour> parse_css_colour(std::string const& text)
{
    double r = 0, g = 0, b = 0, a = 1;
    // An "rgb(" text stops matching at the "a" and reads nothing, so it falls through to the
    // second pattern. An "rgba(" text with fewer than four numbers matches neither and gives
    // nullopt.
    int read = std::sscanf(text.c_str(), "rgba(%lf, %lf, %lf, %lf)", &r, &g, &b, &a);
    if (read != 4) {
        a = 1;
        read = std::sscanf(text.c_str(), "rgb(%lf, %lf, %lf)", &r, &g, &b);
        if (read != 3)
            return std::nullopt;
    }
    // Rounds first, then clamps: 127.6 becomes 128 and 300 becomes 255.
    auto byte = [](double v) { return std::uint8_t(std::clamp(std::lround(v), 0l, 255l)); };
    return CssColour { { byte(r), byte(g), byte(b) }, std::clamp(a, 0.0, 1.0) };
}

Rgb over(CssColour const& top, Rgb below)
{
    auto mix = [&](std::uint8_t t, std::uint8_t b) {
        // Alpha weights the top channel and the rest goes to the one below: 255 at alpha 0.5 over
        // 0 is 127.5, stored as 128.
        return std::uint8_t(std::lround(top.alpha * t + (1 - top.alpha) * b));
    };
    return { mix(top.rgb.r, below.r), mix(top.rgb.g, below.g), mix(top.rgb.b, below.b) };
}

Rgb dominant_colour(ScreenImage const& image)
{
    std::map<std::tuple<int, int, int>, int> counts;
    for (auto const& p : image.pixels)
        ++counts[{ p.r, p.g, p.b }];
    // On a tie the first entry in map order wins, so the colour with the lowest red, then green,
    // then blue is taken. An image without pixels gives a default pixel.
    auto best = std::ranges::max_element(counts, {}, [](auto const& entry) { return entry.second; });
    if (best == counts.end())
        return {};
    auto [r, g, b] = best->first;
    return { std::uint8_t(r), std::uint8_t(g), std::uint8_t(b) };
}

bool save_png(ScreenImage const& image, std::string const& path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(image.pixels.size() * 3);
    for (auto const& p : image.pixels)
        bytes.insert(bytes.end(), { p.r, p.g, p.b });
    // The pixbuf borrows the buffer without copying or freeing it, so bytes has to live until the
    // save is done. Rows are packed at width * 3 bytes, which requires image.pixels to hold width
    // * height entries.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(
        bytes.data(), GDK_COLORSPACE_RGB, FALSE, 8, image.width, image.height, image.width * 3, nullptr, nullptr);
    bool saved = pixbuf && gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    if (pixbuf)
        g_object_unref(pixbuf);
    return saved;
}

FillReading read_fill(ScreenImage const& row, Rgb sung, Rgb unsung, Rgb background)
{
    // A pixel belongs to the colour whose blend with the background it lies nearer (a faint sung edge can look
    // like a stronger unsung one); it counts when it is at least half way from the background to that colour.
    constexpr double kAtLeast = 0.5, kOffAtMost = 0.25;
    std::vector<char> classes;
    for (int x = 0; x < row.width; ++x) {
        int sung_pixels = 0, unsung_pixels = 0;
        for (int y = 0; y < row.height; ++y) {
            auto p = row.at(x, y);
            Blend s = blend(p, sung, background), u = blend(p, unsung, background);
            // Equal distances count as sung.
            bool towards_sung = s.off <= u.off;
            Blend const& nearer = towards_sung ? s : u;
            if (nearer.along < kAtLeast || nearer.off > kOffAtMost)
                continue;
            sung_pixels += towards_sung;
            unsung_pixels += !towards_sung;
        }
        // A lone matching pixel does not make a text column, and a draw between the colours is
        // read as unsung. Skipped columns leave no gap, so positions in classes count text columns
        // and are not x coordinates.
        if (sung_pixels + unsung_pixels >= 2)
            classes.push_back(sung_pixels > unsung_pixels ? 'S' : 'u');
    }

    FillReading reading;
    reading.text_columns = int(classes.size());
    reading.columns.assign(classes.begin(), classes.end());
    // Edge k: columns [0, k) should be sung, [k, n) unsung.
    int unsung_before = 0;
    int sung_after = int(std::ranges::count(classes, 'S'));
    // Start with the edge at 0: nothing is expected to be sung, so every 'S' is misplaced.
    reading.misplaced = sung_after;
    reading.sung_columns = 0;
    // Moving the edge one column right changes just one of the two counts, so one pass tries every
    // edge. For "SSuS" the misplaced totals for k = 0 to 4 are 3, 2, 1, 2, 1, giving sung_columns
    // 2 and misplaced 1.
    for (int k = 1; k <= reading.text_columns; ++k) {
        if (classes[std::size_t(k - 1)] == 'S')
            --sung_after;
        else
            ++unsung_before;
        // The strict comparison keeps the leftmost edge when several fit equally well.
        if (unsung_before + sung_after < reading.misplaced) {
            reading.misplaced = unsung_before + sung_after;
            reading.sung_columns = k;
        }
    }
    return reading;
}

} // namespace cantora::app_tests
