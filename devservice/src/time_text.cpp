/*
 * Turns Unix seconds into UTC texts and week bounds; week_start gives the Monday that week_label
 * expects, and both text functions split the time through utc.
 */
#include "time_text.h"

#include <ctime>

namespace devservice {

static std::tm utc(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts {};
    // gmtime_r fills the caller's own struct, where gmtime would share a static one, so threads
    // can call this at once.
    gmtime_r(&t, &parts);
    return parts;
}

std::string iso8601_utc(int64_t seconds)
{
    const std::tm parts = utc(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

int64_t week_start(int64_t seconds)
{
    constexpr int64_t day = 86400;
    // Rounds down for negative seconds too: -1 gives (-1 - 86400 + 1) / 86400 = -1, where plain
    // division would give day 0.
    const int64_t days = seconds >= 0 ? seconds / day : (seconds - day + 1) / day;
    // 1970-01-01 was a Thursday: shift so that Monday is 0.
    const int64_t weekday = ((days + 3) % 7 + 7) % 7;
    return (days - weekday) * day;
}

std::string week_label(int64_t start)
{
    static constexpr const char* months[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const std::tm first = utc(start);
    const std::tm last = utc(start + 6 * 86400);
    return std::string(months[first.tm_mon]) + " " + std::to_string(first.tm_mday) + " \u2013 " + months[last.tm_mon]
        + " " + std::to_string(last.tm_mday);
}

} // namespace devservice
