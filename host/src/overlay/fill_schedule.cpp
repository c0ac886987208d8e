/*
 * Checks a document's JSON fill schedule field by field and builds a DocumentFill from it. The
 * small readers at the top each check one kind of value and return either the value or a finished
 * error text; edge_keys and fill_row combine them, and parse_fill_schedule walks the whole object.
 * The first failure is returned at once and the half-built result is dropped with it. Each reader
 * is handed the path of its parent, so an error names the exact spot, such as
 * schedule.rows[2].edge.
 */
#include "overlay/fill_schedule.h"
#include "commands/args.h"
#include <cmath>

namespace cantora::overlay {

namespace {

constexpr char const* kFacility = "window.play_fill";

using commands::invalid_args;

// `where` is a prefix that already ends in its dot, because the field name is appended directly:
// "schedule." and "rate" give schedule.rate. Integers are accepted too and widened to double.
std::expected<double, std::string> finite(Json const& object, char const* field, std::string const& where)
{
    auto it = object.find(field);
    if (it == object.end() || !it->is_number() || !std::isfinite(it->get<double>()))
        return std::unexpected(invalid_args(kFacility, where + field, "expected a finite number"));
    return it->get<double>();
}

// Builds on finite, so the comparisons below never see a NaN. `low` is 0 for sizes and shifts and
// -kMaxDevicePixels for positions.
std::expected<int, std::string> pixels(Json const& object, char const* field, std::string const& where, int low)
{
    auto value = finite(object, field, where);
    if (!value)
        return std::unexpected(value.error());
    // Both ends are allowed: 65536 passes, while 65537 and 12.5 are refused. The conversion to int
    // below relies on this check, since a double outside int's range has no defined conversion.
    if (*value != std::floor(*value) || *value < low || *value > kMaxDevicePixels)
        return std::unexpected(invalid_args(kFacility, where + field, "expected whole device pixels in bounds"));
    return int(*value);
}

// The pointer returned points into `object`, so it is valid only while the caller's JSON lives and
// stays unchanged. The error wording knows just two cases, array and object.
std::expected<Json const*, std::string> member(
    Json const& object, char const* field, std::string const& where, Json::value_t type)
{
    auto it = object.find(field);
    if (it == object.end() || it->type() != type)
        return std::unexpected(invalid_args(
            kFacility, where + field, type == Json::value_t::array ? "expected an array" : "expected an object"));
    return &*it;
}

std::expected<std::vector<platform::EdgeKey>, std::string> edge_keys(Json const& edge, std::string const& where)
{
    // Checked before the reserve, so the document's count cannot ask for more than kMaxEdgeKeys
    // entries of memory.
    if (edge.size() > kMaxEdgeKeys)
        return std::unexpected(invalid_args(kFacility, where, "too many keyframes"));
    std::vector<platform::EdgeKey> keys;
    keys.reserve(edge.size());
    for (auto const& key : edge) {
        if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number())
            return std::unexpected(invalid_args(kFacility, where, "expected [time, x] keyframes"));
        platform::EdgeKey value { key[0].get<double>(), key[1].get<double>() };
        // Unlike pixels, x may be fractional here; only its magnitude is bounded. Time has no
        // bound beyond being finite.
        if (!std::isfinite(value.time) || !std::isfinite(value.x) || std::abs(value.x) > kMaxDevicePixels)
            return std::unexpected(invalid_args(kFacility, where, "expected finite keyframes"));
        // Equal times pass, so two keys at one moment can describe a jump: times 10, 10, 20 are
        // accepted, 10, 9 are not. An empty edge gives an empty list.
        if (!keys.empty() && value.time < keys.back().time)
            return std::unexpected(invalid_args(kFacility, where, "keyframes go back in time"));
        keys.push_back(value);
    }
    return keys;
}

std::expected<platform::FillRow, std::string> fill_row(Json const& row, std::string const& where)
{
    if (!row.is_object())
        return std::unexpected(invalid_args(kFacility, where, "expected an object"));
    platform::FillRow out;
    // Positions may be negative, sizes may not: x = -40 is accepted, width = -40 is an error,
    // width = 0 passes. Each entry carries the address of the field it fills, so a new pixel field
    // needs one more tuple.
    for (auto [field, target, low] :
        { std::tuple { "x", &out.x, -kMaxDevicePixels }, std::tuple { "y", &out.y, -kMaxDevicePixels },
            std::tuple { "width", &out.width, 0 }, std::tuple { "height", &out.height, 0 } }) {
        auto value = pixels(row, field, where + ".", low);
        if (!value)
            return std::unexpected(value.error());
        *target = *value;
    }
    auto edge = member(row, "edge", where + ".", Json::value_t::array);
    if (!edge)
        return std::unexpected(edge.error());
    auto keys = edge_keys(**edge, where + ".edge");
    if (!keys)
        return std::unexpected(keys.error());
    out.edge = std::move(*keys);
    return out;
}

} // namespace

std::expected<std::optional<DocumentFill>, std::string> parse_fill_schedule(Json const& args)
{
    if (!args.is_object() || !args.contains("schedule"))
        return std::unexpected(invalid_args(kFacility, "schedule", "expected an object or null"));
    // The contains check above must come first: operator[] on a const JSON object cannot add a
    // missing key, and looking one up there is undefined.
    auto const& schedule = args["schedule"];
    // An explicit null succeeds with an empty optional, while a missing key was already an error,
    // so callers must test for the error before testing for the schedule.
    if (schedule.is_null())
        return std::nullopt;
    if (!schedule.is_object())
        return std::unexpected(invalid_args(kFacility, "schedule", "expected an object or null"));

    DocumentFill fill;
    auto layout = finite(schedule, "layout", "schedule.");
    if (!layout)
        return std::unexpected(layout.error());
    // Whole numbers up to 9e15 lie below 2^53 (about 9.007e15), where a double still holds each of
    // them exactly, so the cast to int64 loses nothing.
    if (*layout != std::floor(*layout) || *layout < 0 || *layout > 9e15)
        return std::unexpected(invalid_args(kFacility, "schedule.layout", "expected a whole number"));
    fill.play.layout = std::int64_t(*layout);

    auto clock = member(schedule, "clock", "schedule.", Json::value_t::object);
    if (!clock)
        return std::unexpected(clock.error());
    auto origin = finite(**clock, "origin", "schedule.clock.");
    auto now = finite(**clock, "now", "schedule.clock.");
    auto time = finite(**clock, "time", "schedule.clock.");
    // All three are read first and then tested in this order, so when several are bad the error
    // names origin before now, and now before time.
    for (auto const* value : { &origin, &now, &time })
        if (!*value)
            return std::unexpected(value->error());
    auto running = (*clock)->find("running");
    if (running == (*clock)->end() || !running->is_boolean())
        return std::unexpected(invalid_args(kFacility, "schedule.clock.running", "expected a boolean"));
    fill.origin = *origin;
    fill.play.clock = { *now, *time, running->get<bool>() };

    auto shift = member(schedule, "shift", "schedule.", Json::value_t::object);
    if (!shift)
        return std::unexpected(shift.error());
    auto sung = pixels(**shift, "sung", "schedule.shift.", 0);
    if (!sung)
        return std::unexpected(sung.error());
    auto unsung = pixels(**shift, "unsung", "schedule.shift.", 0);
    if (!unsung)
        return std::unexpected(unsung.error());
    fill.play.sung_shift = *sung;
    fill.play.unsung_shift = *unsung;

    auto rate = finite(schedule, "rate", "schedule.");
    if (!rate)
        return std::unexpected(rate.error());
    // The rate may be fractional, 59.94 for example. Zero is refused along with negative values,
    // and 240 itself is allowed.
    if (*rate <= 0 || *rate > 240)
        return std::unexpected(invalid_args(kFacility, "schedule.rate", "expected 0 < rate <= 240"));
    fill.play.rate = *rate;

    auto rows = member(schedule, "rows", "schedule.", Json::value_t::array);
    if (!rows)
        return std::unexpected(rows.error());
    if ((*rows)->size() > kMaxFillRows)
        return std::unexpected(invalid_args(kFacility, "schedule.rows", "too many rows"));
    // Row order is kept, and the index goes into the path so that an error in the third row reads
    // schedule.rows[2]. An empty array is valid and gives a schedule without rows.
    for (std::size_t i = 0; i < (*rows)->size(); ++i) {
        auto row = fill_row((**rows)[i], "schedule.rows[" + std::to_string(i) + "]");
        if (!row)
            return std::unexpected(row.error());
        fill.play.rows.push_back(std::move(*row));
    }
    return fill;
}

} // namespace cantora::overlay
