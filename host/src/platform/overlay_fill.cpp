/*
 * Evaluates a row's fill edge from its keyframes and tells when it next moves. Both rest on one
 * binary search, so keys must be sorted by time.
 */
#include "platform/overlay_fill.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace cantora::platform {

namespace {

// The last key at or before t, or npos when t comes before every key.
std::size_t key_at(std::vector<EdgeKey> const& keys, double t)
{
    auto after = std::upper_bound(
        keys.begin(), keys.end(), t, [](double value, EdgeKey const& key) { return value < key.time; });
    // With keys at 1, 2, 2 and 3, t = 2 gives index 2, the later key of the step.
    return after == keys.begin() ? std::size_t(-1) : std::size_t(after - keys.begin() - 1);
}

} // namespace

double edge_at(std::vector<EdgeKey> const& keys, double t)
{
    if (keys.empty())
        return 0;
    auto i = key_at(keys, t);
    if (i == std::size_t(-1))
        return keys.front().x;
    if (i + 1 == keys.size())
        return keys[i].x;
    auto const& a = keys[i];
    auto const& b = keys[i + 1];
    // The search guarantees a.time <= t < b.time, so the divisor is never zero, even beside a
    // step.
    return a.x + (t - a.time) / (b.time - a.time) * (b.x - a.x);
}

int edge_pixel(FillRow const& row, double t)
{
    if (row.edge.empty())
        return row.x;
    double x = std::round(edge_at(row.edge, t));
    // For x 10 and width 100, an edge at 115.4 rounds to 115 and ends at 110.
    return int(std::clamp(x, double(row.x), double(row.x) + row.width));
}

double next_edge_motion(std::vector<EdgeKey> const& keys, double t)
{
    if (keys.empty())
        return std::numeric_limits<double>::infinity();
    auto i = key_at(keys, t);
    if (i == std::size_t(-1))
        return keys.front().time;
    if (i + 1 == keys.size())
        return std::numeric_limits<double>::infinity();
    return keys[i + 1].x != keys[i].x ? t : keys[i + 1].time;
}

} // namespace cantora::platform
