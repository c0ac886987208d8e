#pragma once
// Text encodings and secure random values used across the service. Pure functions, any thread.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace devservice {

std::string base64url_encode(std::span<const unsigned char> bytes);
std::string base64url_encode(std::string_view text);
std::expected<std::string, std::string> base64url_decode(std::string_view text);

std::string hex_encode(std::span<const unsigned char> bytes);
std::expected<std::vector<unsigned char>, std::string> hex_decode(std::string_view text);

std::string sha256_hex(std::string_view text);
std::string sha256_base64url(std::string_view text);

// Random bytes written as base64url without padding.
std::string random_token(std::size_t bytes);
// Random text over an unambiguous upper-case alphabet (no 0/O, 1/I).
std::string random_code(std::size_t length);

std::string html_escape(std::string_view text);
// application/x-www-form-urlencoded component.
std::string url_encode(std::string_view text);

} // namespace devservice
