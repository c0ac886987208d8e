/*
 * Hands out random prefixes and accepts each at most once, against a nonce whose hash meets the
 * target. issue() records the prefix with its time, and redeem() looks it up, checks age and hash,
 * and removes it. Both work on the same map under the mutex.
 */
#include "publish_challenges.h"
#include "encoding.h"

#include <sodium.h>

#include <algorithm>

namespace devservice {

namespace {

bool is_decimal(std::string_view text)
{
    // 20 digits are enough for every unsigned 64-bit number, and the limit bounds what gets
    // hashed.
    return !text.empty() && text.size() <= 20 && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<PowTarget> parse_pow_target(std::string_view hex)
{
    PowTarget target {};
    if (hex.size() != target.size() * 2)
        return std::nullopt;
    auto bytes = hex_decode(hex);
    if (!bytes)
        return std::nullopt;
    std::ranges::copy(*bytes, target.begin());
    return target;
}

bool solves(std::string_view prefix, std::string_view nonce, const PowTarget& target)
{
    const std::string input = std::string(prefix) + std::string(nonce);
    PowTarget hash {};
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(input.data()), input.size());
    // Negating "target < hash" lets an equal hash pass. With target 00ff…ff, any hash whose first
    // byte is 0 is good.
    return !std::ranges::lexicographical_compare(target, hash);
}

PublishChallenges::PublishChallenges(PowTarget target, std::function<int64_t()> now)
    : m_target(target)
    , m_target_hex(hex_encode(target))
    , m_now(std::move(now))
{
}

Challenge PublishChallenges::issue()
{
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    Challenge challenge { hex_encode(random), m_target_hex };
    const int64_t now = m_now();
    std::lock_guard lock(m_mutex);
    std::erase_if(m_issued, [now](const auto& entry) { return now - entry.second > kLifetimeSeconds; });
    // Runs after the expired ones are gone, so open challenges are dropped only when needed. It
    // leaves at most 4095, and the new one makes 4096.
    while (m_issued.size() >= kMaxOpen)
        m_issued.erase(std::ranges::min_element(m_issued, {}, [](const auto& entry) { return entry.second; }));
    m_issued.emplace(challenge.prefix, now);
    return challenge;
}

std::expected<void, std::string> PublishChallenges::redeem(std::string_view token)
{
    const auto colon = token.find(':');
    if (colon == std::string_view::npos)
        return std::unexpected("The publish token must be <prefix>:<nonce>");
    const std::string prefix(token.substr(0, colon));
    const std::string_view nonce = token.substr(colon + 1);
    // Held from lookup to erase, so two requests with the same token cannot both succeed.
    std::lock_guard lock(m_mutex);
    const auto it = m_issued.find(prefix);
    if (it == m_issued.end())
        return std::unexpected("The challenge is unknown or was used already");
    if (m_now() - it->second > kLifetimeSeconds) {
        m_issued.erase(it);
        return std::unexpected("The challenge has expired");
    }
    // A wrong nonce leaves the challenge open for another try until it expires.
    if (!is_decimal(nonce) || !solves(prefix, nonce, m_target))
        return std::unexpected("The provided publish token is incorrect");
    m_issued.erase(it);
    return {};
}

} // namespace devservice
