/*
 * Counts failed password checks per folded e-mail and client, and limits how many run at once.
 * begin() hands out an Attempt that holds a place in m_running; its destructor calls finish(),
 * which records the outcome in the store, frees the place and wakes the waiters. An Attempt must
 * therefore end before its limiter does.
 */
#include "sign_in_limiter.h"

#include <chrono>

namespace devservice {

namespace {

// Long enough for a queue of correct passwords to be hashed on a loaded machine.
constexpr auto kLongestTurnWait = std::chrono::seconds(20);

// Accounts compare e-mail addresses without ASCII case, as the store does.
std::string folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

SignInLimiter::SignInLimiter(Store& store, int64_t limit, int64_t window_seconds)
    : m_store(store)
    , m_limit(limit)
    , m_window_seconds(window_seconds)
{
}

std::optional<SignInLimiter::Attempt> SignInLimiter::begin(
    const std::string& email, const std::string& client, int64_t now)
{
    auto key = std::make_pair(folded(email), client);
    std::unique_lock lock(m_mutex);
    const auto give_up = std::chrono::steady_clock::now() + kLongestTurnWait;
    for (;;) {
        const int64_t failures = m_store.login_failures(key.first, key.second, now - m_window_seconds);
        if (failures >= m_limit)
            return std::nullopt;
        const auto running = m_running.find(key);
        // With a limit of 5, three failures and two running checks make 5, so a newcomer waits. If
        // one of those succeeds, the failures are cleared and it gets in; if both fail, it is
        // refused above.
        if (failures + (running == m_running.end() ? 0 : running->second) < m_limit)
            break;
        if (m_turn.wait_until(lock, give_up) == std::cv_status::timeout)
            return std::nullopt;
    }
    ++m_running[key];
    return Attempt(*this, std::move(key), now);
}

void SignInLimiter::finish(const std::pair<std::string, std::string>& key, int64_t at, bool succeeded)
{
    {
        std::lock_guard lock(m_mutex);
        if (succeeded)
            m_store.clear_login_failures(key.first, key.second);
        else
            m_store.add_login_failure(key.first, key.second, at);
        // Dropping the entry at zero keeps the map to keys with checks in progress.
        if (--m_running[key] == 0)
            m_running.erase(key);
    }
    // Waiters for different keys share m_turn, so waking just one could wake the wrong one.
    m_turn.notify_all();
}

SignInLimiter::Attempt::Attempt(SignInLimiter& limiter, std::pair<std::string, std::string> key, int64_t at)
    : m_limiter(&limiter)
    , m_key(std::move(key))
    , m_at(at)
{
}

SignInLimiter::Attempt::Attempt(Attempt&& other) noexcept
    : m_limiter(other.m_limiter)
    , m_key(std::move(other.m_key))
    , m_at(other.m_at)
    , m_succeeded(other.m_succeeded)
{
    // The moved-from Attempt must not report as well, or one check would be finished twice.
    other.m_limiter = nullptr;
}

SignInLimiter::Attempt::~Attempt()
{
    if (m_limiter)
        m_limiter->finish(m_key, m_at, m_succeeded);
}

void SignInLimiter::Attempt::succeeded()
{
    m_succeeded = true;
}

} // namespace devservice
