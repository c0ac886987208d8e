#pragma once
// Calendar texts for answers. Pure functions, any thread; all in UTC.
#include <cstdint>
#include <string>

namespace devservice {

std::string iso8601_utc(int64_t seconds);
// Monday 00:00 UTC of the week holding `seconds`.
int64_t week_start(int64_t seconds);
// "Mar 3 – Mar 9" for the week that starts at `start`.
std::string week_label(int64_t start);

} // namespace devservice
