/*
 * Lets a document query, move, size and drag its own window through named operations. Each
 * operation goes through add_window_op, which finds the caller's window by label and hands it to a
 * small function; the outcome becomes JSON through map_result or done. Positions and sizes are
 * reported in physical pixels, while requested ones are turned into logical pixels and clamped to
 * the desktop before they reach the window.
 */
#include "app/facilities.h"
#include "app/window_bounds.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "platform/web_window.h"

namespace cantora {

namespace {

Json point_json(platform::PhysicalPoint p)
{
    Json out = Json::object();
    out["x"] = p.x;
    out["y"] = p.y;
    return out;
}

Json size_json(platform::PhysicalSize s)
{
    Json out = Json::object();
    out["width"] = s.width;
    out["height"] = s.height;
    return out;
}

// Position and size stay physical; the scale factor goes along so that a reader can convert: 2880
// pixels at scale 2 are 1440 logical ones.
Json monitor_json(platform::Monitor const& m)
{
    Json out = Json::object();
    out["name"] = m.name;
    out["position"] = point_json(m.position);
    out["size"] = size_json(m.size);
    out["scaleFactor"] = m.scale_factor;
    return out;
}

// Passes an error through unchanged and runs the converter only on a value, so a window's reading
// can be handed over directly.
template <typename T, typename F> commands::CommandResult map_result(std::expected<T, std::string> value, F&& to_json)
{
    if (!value)
        return std::unexpected(value.error());
    return to_json(*value);
}

// An operation with nothing to report answers null on success.
commands::CommandResult done(std::expected<void, std::string> value)
{
    if (!value)
        return std::unexpected(value.error());
    return nullptr;
}

// `unit` is "logical" (the default) or "physical" (divided by the window's scale factor).
std::expected<double, std::string> unit_scale(commands::Args const& args, platform::WebWindow& window)
{
    auto unit = args.optional_string("unit");
    if (!unit)
        return std::unexpected(unit.error());
    if (!*unit || **unit == "logical")
        return 1.0;
    if (**unit != "physical")
        return std::unexpected(args.error("unit", "expected \"logical\" or \"physical\""));
    auto scale = window.scale_factor();
    if (!scale)
        return std::unexpected(scale.error());
    // At scale 2 the factor is 0.5, so a physical 300 becomes a logical 150. A scale of zero or
    // less is unusable and counts as 1.
    return *scale > 0 ? 1.0 / *scale : 1.0;
}

LogicalRect desktop_of(HostContext& context)
{
    // A missing monitor source and a failed listing both end as an empty list, for which
    // desktop_bounds gives its fallback square, so clamping still has a limit.
    auto all = context.monitors
        ? context.monitors->all()
        : std::expected<std::vector<platform::Monitor>, std::string>(std::vector<platform::Monitor> {});
    return desktop_bounds(all.value_or(std::vector<platform::Monitor> {}));
}

// The window's current outer size in logical pixels, for keeping part of it on the desktop.
platform::LogicalSize logical_outer_size(platform::WebWindow& window)
{
    auto size = window.outer_size();
    auto scale = window.scale_factor().value_or(1.0);
    // Without a usable size the window counts as 1 × 1, and the position clamp then keeps that one
    // pixel on the desktop.
    if (!size || !(scale > 0))
        return { 1, 1 };
    return { size->width / scale, size->height / scale };
}

using WindowOp = std::function<commands::CommandResult(platform::WebWindow&, Json const&)>;

// The window is looked up on every call and not at registration, so operations can be registered
// before the windows exist.
void add_window_op(FacilityTable& table, HostContext& context, std::string name, WindowOp op)
{
    table.add_sync(name,
        [&context, name, op = std::move(op)](CallOrigin const& origin, Json const& args) -> commands::CommandResult {
            auto* window = context.windows ? context.windows->find(origin.label) : nullptr;
            if (!window)
                return std::unexpected("window `" + origin.label + "` not found");
            return op(*window, args);
        });
}

} // namespace

// The handlers hold the context by reference, so it must outlive the table.
void register_window_facility(FacilityTable& table, HostContext& context)
{
    add_window_op(table, context, "window.outer_position",
        [](platform::WebWindow& w, Json const&) { return map_result(w.outer_position(), point_json); });
    add_window_op(table, context, "window.inner_size",
        [](platform::WebWindow& w, Json const&) { return map_result(w.inner_size(), size_json); });
    add_window_op(table, context, "window.outer_size",
        [](platform::WebWindow& w, Json const&) { return map_result(w.outer_size(), size_json); });
    add_window_op(table, context, "window.scale_factor", [](platform::WebWindow& w, Json const&) {
        return map_result(w.scale_factor(), [](double s) { return Json(s); });
    });
    add_window_op(table, context, "window.is_visible",
        [](platform::WebWindow& w, Json const&) { return map_result(w.is_visible(), [](bool v) { return Json(v); }); });
    add_window_op(
        table, context, "window.monitors", [&context](platform::WebWindow&, Json const&) -> commands::CommandResult {
            // No monitor source gives an empty list, while a listing that fails is an error.
            if (!context.monitors)
                return Json::array();
            return map_result(context.monitors->all(), [](std::vector<platform::Monitor> const& all) {
                Json out = Json::array();
                for (auto const& m : all)
                    out.push_back(monitor_json(m));
                return out;
            });
        });
    add_window_op(table, context, "window.set_position",
        [&context](platform::WebWindow& w, Json const& json) -> commands::CommandResult {
            commands::Args args("window.set_position", json);
            auto x = args.number("x");
            if (!x)
                return std::unexpected(x.error());
            auto y = args.number("y");
            if (!y)
                return std::unexpected(y.error());
            auto scale = unit_scale(args, w);
            if (!scale)
                return std::unexpected(scale.error());
            // Scaled before the clamp, since the desktop and the window's size are logical too. On
            // a desktop from 0 to 1000, x = 5000 comes down to at most 968 for a window at least
            // 32 wide, so that 32 pixels stay visible.
            auto position
                = clamp_window_position({ *x * *scale, *y * *scale }, logical_outer_size(w), desktop_of(context));
            if (!position)
                return std::unexpected(args.error("x", position.error()));
            // Recorded just before the move, so the label is kept even when set_position then
            // fails; a refused argument records nothing.
            context.placed_by_document.insert(w.label());
            return done(w.set_position(*position));
        });
    add_window_op(table, context, "window.set_size",
        [&context](platform::WebWindow& w, Json const& json) -> commands::CommandResult {
            commands::Args args("window.set_size", json);
            auto width = args.number("width");
            if (!width)
                return std::unexpected(width.error());
            auto height = args.number("height");
            if (!height)
                return std::unexpected(height.error());
            auto scale = unit_scale(args, w);
            if (!scale)
                return std::unexpected(scale.error());
            // A size past the desktop only costs memory in the web process.
            auto size = clamp_window_size({ *width * *scale, *height * *scale }, desktop_of(context));
            // Only a non-finite number is refused; a zero or negative size is raised to 1.
            if (!size)
                return std::unexpected(args.error("width", size.error()));
            return done(w.set_size(*size));
        });
    add_window_op(table, context, "window.start_dragging",
        [](platform::WebWindow& w, Json const&) { return done(w.start_dragging()); });
}

} // namespace cantora
