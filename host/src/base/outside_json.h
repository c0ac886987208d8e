#pragma once
// Parsing JSON that comes from outside the process (servers, the documents). Pure, any thread.
#include "base/json.h"
#include <expected>
#include <string>
#include <string_view>

namespace cantora {

// Copying, comparing or printing a value recurses once per level of nesting, so a value nested a few
// hundred thousand levels deep would exhaust the stack later; no real answer comes near this depth.
inline constexpr int kMaxOutsideJsonDepth = 64;

// The depth of the deepest array or object in `text` (0 for a scalar), read without building anything;
// stops counting once `limit` is passed.
int json_nesting_depth(std::string_view text, int limit);

// Refuses text nested deeper than `max_depth` ("nested deeper than 64 levels") before any value is
// built, and text that is not JSON ("not valid JSON").
std::expected<Json, std::string> parse_outside_json(std::string_view text, int max_depth = kMaxOutsideJsonDepth);

} // namespace cantora
