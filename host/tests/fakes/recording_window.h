/*
 * A window writes the commands it gets as short texts into one list, so a test can compare a whole
 * sequence at once, arguments included for moves and resizes. Events for the page go to a separate
 * list with their payloads. Geometry reads give fixed numbers that no command changes, and
 * restoring a minimized window fails by design of the fake. The registry creates and owns such
 * windows and finds them by label for the host code.
 */
#pragma once
#include "base/host_context.h"
#include "platform/web_window.h"
#include <map>
#include <memory>
#include <vector>

namespace cantora::fakes {

// A window that records the requests made of it. Test thread.
class RecordingWindow final : public platform::WebWindow {
public:
    explicit RecordingWindow(std::string label)
        : m_label(std::move(label))
    {
    }
    // Commands in call order. Queries such as is_visible() and outer_size() are not listed, so
    // extra reads do not upset a comparison.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, Json>> dispatched;
    bool visible { false };
    // Not owned: it must outlive its use through this window.
    platform::OverlayFillPainter* painter { nullptr }; // none unless the test gives one

    std::string const& label() const override { return m_label; }
    std::expected<bool, std::string> is_visible() override { return visible; }
    std::expected<void, std::string> show() override
    {
        calls.push_back("show");
        visible = true;
        return {};
    }
    std::expected<void, std::string> hide() override
    {
        calls.push_back("hide");
        visible = false;
        return {};
    }
    std::expected<void, std::string> minimize() override
    {
        calls.push_back("minimize");
        return {};
    }
    std::expected<void, std::string> show_minimized() override
    {
        calls.push_back("show_minimized");
        // Counts as visible, so a later is_visible() answers true although the window was never
        // shown at full size.
        visible = true;
        return {};
    }
    std::expected<void, std::string> unminimize() override
    {
        calls.push_back("unminimize");
        // Recorded first, then refused: a test can tell a caller that never asked from one that
        // met the error and had to go on.
        return std::unexpected(std::string("not minimized"));
    }
    std::expected<void, std::string> set_focus() override
    {
        calls.push_back("set_focus");
        return {};
    }
    std::expected<void, std::string> set_title(std::string const&) override
    {
        // The text is not kept; a test can check that a title was set, not which.
        calls.push_back("set_title");
        return {};
    }
    void set_file_chooser_texts(platform::FileChooserTexts const& texts) override
    {
        calls.push_back("set_file_chooser_texts");
        chooser_texts = texts;
    }
    platform::FileChooserTexts chooser_texts;
    std::expected<void, std::string> set_ignore_cursor_events(bool) override
    {
        // The same entry for both directions, so the flag itself cannot be read back.
        calls.push_back("ignore_cursor");
        return {};
    }
    std::expected<platform::PhysicalPoint, std::string> outer_position() override
    {
        return platform::PhysicalPoint { 10, 20 };
    }
    std::expected<platform::PhysicalSize, std::string> outer_size() override
    {
        return platform::PhysicalSize { 900, 170 };
    }
    std::expected<platform::PhysicalSize, std::string> inner_size() override
    {
        return platform::PhysicalSize { 900, 170 };
    }
    // At a scale of 2, the 900 by 170 physical pixels above are 450 by 85 logical ones, so a
    // conversion left out or done twice shows in the recorded numbers.
    std::expected<double, std::string> scale_factor() override { return 2.0; }
    std::expected<void, std::string> set_position(platform::LogicalPoint p) override
    {
        // Fractions are cut toward zero to keep the text short and exact to compare: 10.9 and 20.2
        // are recorded as "set_position 10,20".
        calls.push_back("set_position " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
        return {};
    }
    std::expected<void, std::string> set_size(platform::LogicalSize s) override
    {
        calls.push_back("set_size " + std::to_string(int(s.width)) + "x" + std::to_string(int(s.height)));
        return {};
    }
    std::expected<void, std::string> start_dragging() override
    {
        calls.push_back("start_dragging");
        return {};
    }
    void reload() override { calls.push_back("reload"); }
    platform::OverlayFillPainter* fill_painter() override { return painter; }
    void dispatch_event(std::string const& name, Json const& payload) override
    {
        // Kept apart from `calls`, so the order between an event and a command cannot be read from
        // the two lists.
        dispatched.emplace_back(name, payload);
    }

private:
    std::string m_label;
};

// Owns its windows, unlike a registry of plain pointers; they live until it ends or their label is
// added again.
class RecordingWindows final : public WindowRegistry {
public:
    std::map<std::string, std::unique_ptr<RecordingWindow>> windows;
    RecordingWindow& add(std::string const& label)
    {
        // The reference stays good while other labels are added, because the map holds pointers.
        // Adding the same label again destroys the earlier window and with it any reference to it.
        return *(windows[label] = std::make_unique<RecordingWindow>(label));
    }
    platform::WebWindow* find(std::string const& label) override
    {
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : it->second.get();
    }
};

} // namespace cantora::fakes
