#pragma once
// One JSON type for the whole host: ordered, so objects keep the field order they were built in,
// and doubles print in the shortest form that reads back to the same value.
#include <nlohmann/json.hpp>

namespace cantora {
using Json = nlohmann::ordered_json;
}
