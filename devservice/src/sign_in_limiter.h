#pragma once
// Password sign-in limits: a client address that fails `limit` times for an account within the window is refused
// until the window has passed; correct passwords count for nothing, and other clients are not affected.
// Thread-safe: httplib's workers share one.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "store.h"

namespace devservice {

class SignInLimiter {
public:
    SignInLimiter(Store& store, int64_t limit, int64_t window_seconds);

    // One password check. It counts as a failure unless succeeded() is called before it ends.
    class Attempt {
    public:
        Attempt(Attempt&& other) noexcept;
        Attempt(const Attempt&) = delete;
        Attempt& operator=(const Attempt&) = delete;
        Attempt& operator=(Attempt&&) = delete;
        ~Attempt();
        // Clears the client's failures for this account.
        void succeeded();

    private:
        friend class SignInLimiter;
        Attempt(SignInLimiter& limiter, std::pair<std::string, std::string> key, int64_t at);
        SignInLimiter* m_limiter;
        std::pair<std::string, std::string> m_key;
        int64_t m_at;
        bool m_succeeded = false;
    };

    // A turn to check one password of `email` from `client`, or nothing while that client is locked out (or
    // waited too long). Checks still running count against the limit, so a burst of guesses cannot pass it;
    // other attempts wait for their turn instead of being refused.
    std::optional<Attempt> begin(const std::string& email, const std::string& client, int64_t now);

private:
    void finish(const std::pair<std::string, std::string>& key, int64_t at, bool succeeded);

    Store& m_store;
    const int64_t m_limit;
    const int64_t m_window_seconds;
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::map<std::pair<std::string, std::string>, int64_t> m_running;
};

} // namespace devservice
