/*
 * Separates whole physical pixels from fractional logical ones by type, so the two cannot be mixed
 * unnoticed.
 */
#pragma once
#include <string>

namespace cantora::platform {

struct PhysicalPoint {
    int x { 0 };
    int y { 0 };
};
struct PhysicalSize {
    int width { 0 };
    int height { 0 };
};
struct LogicalPoint {
    double x { 0 };
    double y { 0 };
};
struct LogicalSize {
    double width { 0 };
    double height { 0 };
};

struct Monitor {
    std::string name;
    PhysicalPoint position; // full rectangle in physical pixels
    PhysicalSize size;
    // Physical pixels per logical pixel: 1920 at 1.5 is 1280 logical.
    double scale_factor { 1.0 };
};

} // namespace cantora::platform
