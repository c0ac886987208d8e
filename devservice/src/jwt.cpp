/*
 * Builds and checks compact HS256 tokens of the form header.payload.mac. Signing and verifying
 * share one helper that computes the HMAC-SHA256 over the text before the second dot, so both
 * sides cover the same bytes. Verification settles the signature before it decodes or parses any
 * JSON, and only then looks at the algorithm and the expiry. Refusals come back as short error
 * strings.
 */
#include "jwt.h"

#include <sodium.h>

#include "encoding.h"

namespace devservice {

static std::string mac_of(std::string_view signing_input, const SigningKey& key)
{
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac {};
    crypto_auth_hmacsha256_state state;
    // The init/update/final calls accept a key of any length, while libsodium's one-shot function
    // takes a fixed 32 bytes.
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(
        &state, reinterpret_cast<const unsigned char*>(signing_input.data()), signing_input.size());
    crypto_auth_hmacsha256_final(&state, mac.data());
    return base64url_encode(mac);
}

std::string jwt_sign(const nlohmann::json& claims, const SigningKey& key)
{
    const std::string header = base64url_encode(std::string_view(R"({"alg":"HS256","typ":"JWT"})"));
    const std::string payload = base64url_encode(claims.dump());
    const std::string signing_input = header + "." + payload;
    return signing_input + "." + mac_of(signing_input, key);
}

std::expected<nlohmann::json, std::string> jwt_verify(
    const std::string& token, const SigningKey& key, int64_t now_seconds)
{
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? first : token.find('.', first + 1);
    // Exactly two dots are required: "a.b" lacks the second and "a.b.c.d" has a third, so both are
    // malformed.
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos)
        return std::unexpected("malformed token");

    const std::string signing_input = token.substr(0, second);
    const std::string expected_mac = mac_of(signing_input, key);
    const std::string given_mac = token.substr(second + 1);
    // sodium_memcmp takes the same time wherever the bytes differ, but it reads one length from
    // both buffers, so the sizes must be compared first.
    if (given_mac.size() != expected_mac.size()
        || sodium_memcmp(given_mac.data(), expected_mac.data(), expected_mac.size()) != 0)
        return std::unexpected("bad signature");

    auto header = base64url_decode(std::string_view(token).substr(0, first));
    auto payload = base64url_decode(std::string_view(token).substr(first + 1, second - first - 1));
    if (!header || !payload)
        return std::unexpected("malformed token");
    // With exceptions turned off, a parse error gives a discarded value, which is_object() refuses
    // like any other non-object.
    auto parsed_header = nlohmann::json::parse(*header, nullptr, false);
    if (!parsed_header.is_object() || parsed_header.value("alg", "") != "HS256")
        return std::unexpected("unsupported algorithm");
    auto claims = nlohmann::json::parse(*payload, nullptr, false);
    if (!claims.is_object())
        return std::unexpected("malformed token");
    if (!claims.contains("exp") || !claims["exp"].is_number())
        return std::unexpected("no expiry");
    // A token whose `exp` equals the current second has already expired: exp 1000 passes at 999
    // and fails at 1000.
    if (claims["exp"].get<double>() <= static_cast<double>(now_seconds))
        return std::unexpected("expired");
    return claims;
}

} // namespace devservice
