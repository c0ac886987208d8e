#pragma once
// Which URLs the document may reach through the host: the HTTP scope and the opener's schemes.
// Pure functions, any thread.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"

namespace cantora::net {

// '*' matches any run of characters (also none); everything else matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

// http(s) URLs only, parsed and rebuilt as scheme://host[:port]/path[?query]: lower-case scheme and host,
// no default port, no fragment. User info is refused so that it can never disguise the host.
std::expected<std::string, std::string> normalize_http_url(std::string_view url);

// The normalized URL when it lies in the scope, otherwise the refusal text.
std::expected<std::string, std::string> check_http_scope(std::vector<std::string> const& allow, std::string_view url);
// The same for a request with a method: a rule that names methods admits only those.
std::expected<std::string, std::string> check_http_scope(
    std::vector<HttpScopeRule> const& allow, std::string_view method, std::string_view url);

// The scheme of an absolute URL, lower-cased; empty when the text has none (a file path, for example).
std::string url_scheme(std::string_view url);

// C0 and C1 control characters and DEL: a line break in a URL handed to a system handler can end up as
// a second argument or header there.
bool has_control_characters(std::string_view text);

// A URL of one of `schemes`, or one of `links` exactly (no wildcard: a prefix would let "../" parts through to
// the system's handler). Never true for a URL with control characters.
bool opener_allows(
    std::vector<std::string> const& schemes, std::vector<std::string> const& links, std::string_view url);

} // namespace cantora::net
