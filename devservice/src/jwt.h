#pragma once
// HS256 JSON Web Tokens signed with the service's key. Pure functions, any thread.
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace devservice {

using SigningKey = std::vector<unsigned char>;

std::string jwt_sign(const nlohmann::json& claims, const SigningKey& key);

// Checks the signature and that `exp` lies after `now_seconds`; returns the claims.
std::expected<nlohmann::json, std::string> jwt_verify(
    const std::string& token, const SigningKey& key, int64_t now_seconds);

} // namespace devservice
