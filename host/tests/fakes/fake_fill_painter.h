#pragma once
#include "platform/overlay_fill.h"
#include <optional>
#include <vector>

namespace cantora::fakes {

// A painter that keeps what it was asked to draw. Test thread.
class FakeFillPainter final : public platform::OverlayFillPainter {
public:
    std::vector<platform::FillPlay> played;
    int stops { 0 };
    std::optional<platform::FillPlay> drawing; // what it draws now

    void play(platform::FillPlay play) override
    {
        played.push_back(play);
        drawing = std::move(play);
    }
    void stop() override
    {
        ++stops;
        drawing.reset();
    }
};

} // namespace cantora::fakes
