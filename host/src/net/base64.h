#pragma once
// Standard base64 (RFC 4648, with padding) for request and response bodies. Pure, any thread.
#include <expected>
#include <string>
#include <string_view>

namespace cantora::net {

std::string base64_encode(std::string_view bytes);
// Whitespace is not accepted; padding is optional at the very end.
std::expected<std::string, std::string> base64_decode(std::string_view text);

} // namespace cantora::net
