/*
 * Measures nesting on the raw text and parses only what passes, so a value that is too deep is
 * never built.
 */
#include "base/outside_json.h"
#include <algorithm>

namespace cantora {

int json_nesting_depth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // [[1],{"a":[2]}] reaches depths 1, 2, 2 and 3, so the answer is 3.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The check on depth keeps stray closing brackets from driving it below zero and
            // hiding later nesting.
            --depth;
        }
    }
    return deepest;
}

std::expected<Json, std::string> parse_outside_json(std::string_view text, int max_depth)
{
    if (json_nesting_depth(text, max_depth) > max_depth)
        return std::unexpected("nested deeper than " + std::to_string(max_depth) + " levels");
    // The false turns exceptions off, so bad text yields a discarded value to test for.
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return std::unexpected(std::string("not valid JSON"));
    return parsed;
}

} // namespace cantora
