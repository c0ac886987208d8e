#pragma once
// A karaoke fill read off the screen: which text columns of a row show the sung colour and which the unsung
// one, and whether the sung ones are a prefix from the left. Pure; test thread.
#include "linux/x11_probe.h"
#include <optional>
#include <string>

namespace cantora::app_tests {

using Rgb = ScreenImage::Pixel;

// A CSS colour as getComputedStyle gives it ("rgb(1, 2, 3)", "rgba(1, 2, 3, 0.5)"), alpha 0…1.
struct CssColour {
    Rgb rgb;
    double alpha { 1 };
};
std::optional<CssColour> parse_css_colour(std::string const& text);

// A piece to put before a document script: `styleColour(element, name)` is the colour the style variable `name`
// resolves to inside `element`, as getComputedStyle writes it (what parse_css_colour reads).
inline constexpr char const* kStyleColourScript = R"(
const styleColour = (element, name) => {
  const probe = document.createElement('span');
  probe.style.cssText = `position:absolute;width:0;height:0;color:var(${name})`;
  element.append(probe);
  const value = getComputedStyle(probe).color;
  probe.remove();
  return value;
};
)";

// `top` drawn over `below`.
Rgb over(CssColour const& top, Rgb below);

// The commonest colour of the image (a row's background).
Rgb dominant_colour(ScreenImage const& image);

struct FillReading {
    int text_columns { 0 }; // columns that show text, in either colour
    int sung_columns { 0 }; // the text columns left of the edge that fits the reading best
    int misplaced { 0 };    // text columns on the wrong side of that edge (unsung before it, sung after it)
    std::string columns;    // the text columns from the left, 'S' sung and 'u' unsung, for messages
    double sung_share() const { return text_columns > 0 ? double(sung_columns) / text_columns : 0; }
};

// Saves the image as a PNG; false when it cannot.
bool save_png(ScreenImage const& image, std::string const& path);

// Reads a row drawn in `sung` and `unsung` (their colours as they land on the screen) over `background`: a pixel
// counts for the colour whose blend with the background it lies on (anti-aliased edges included), a column for
// the colour most of its pixels show. The edge is where the fewest columns disagree with "sung, then unsung".
FillReading read_fill(ScreenImage const& row, Rgb sung, Rgb unsung, Rgb background);

} // namespace cantora::app_tests
