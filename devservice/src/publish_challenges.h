#pragma once
// LRCLIB's proof of work for publishing: a challenge is a random prefix and a
// target, and a publish token
// "<prefix>:<nonce>" is good when SHA-256(prefix + nonce), read as bytes, is
// not above the target. Thread-safe: httplib's workers issue and redeem
// challenges concurrently.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devservice {

using PowTarget = std::array<unsigned char, 32>;

// A 64-digit hex text as the 32 bytes of a target; nothing for anything else.
std::optional<PowTarget> parse_pow_target(std::string_view hex);
// Whether SHA-256(prefix + nonce) is not above the target, compared byte by
// byte.
bool solves(std::string_view prefix, std::string_view nonce, const PowTarget& target);

struct Challenge {
    std::string prefix;
    std::string target; // hex
};

class PublishChallenges {
public:
    static constexpr int64_t kLifetimeSeconds = 5 * 60;
    // More open challenges than this and the oldest are forgotten, so requests
    // alone cannot grow memory.
    static constexpr std::size_t kMaxOpen = 4096;

    // `now` gives seconds since the epoch (settable in tests).
    PublishChallenges(PowTarget target, std::function<int64_t()> now);

    Challenge issue();
    // Checks a publish token and uses its challenge up; the refusal text
    // otherwise.
    std::expected<void, std::string> redeem(std::string_view token);

private:
    PowTarget m_target;
    std::string m_target_hex;
    std::function<int64_t()> m_now;
    std::mutex m_mutex;
    std::map<std::string, int64_t> m_issued; // prefix → issued at
};

} // namespace devservice
