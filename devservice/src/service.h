#pragma once
// The development instance of the Vocabrie service: routes of /api/v1 plus the browser stand-in pages.
// Built on the main thread; its handlers run on httplib's worker threads and share only the thread-safe Store.
#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "jwt.h"
#include "local_listener.h"
#include "lrclib_library.h"
#include "mecab_tagger.h"
#include "options.h"
#include "publish_challenges.h"
#include "sign_in_limiter.h"
#include "store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace devservice {

struct DevAccount {
    std::string email;
    std::string password;
};

using Clock = std::function<int64_t()>; // seconds since the epoch
int64_t system_seconds();

class Service {
public:
    Service(Options options, std::unique_ptr<Store> store, SigningKey key, DevAccount dev_account,
        std::vector<nlohmann::json> lrclib_records, Clock clock = system_seconds);
    ~Service();

    // Binds 127.0.0.1 on the configured port (0 picks one); returns the port.
    std::expected<int, std::string> bind();
    // Serves until stop(); call after bind().
    void run();
    // Ends run(), also when called before run() has begun listening; run() must then still be called.
    void stop();
    std::string base_url() const;

    // Shared by the route files.
    Store& store() { return *m_store; }
    const Options& options() const { return m_options; }
    const DevAccount& dev_account() const { return m_dev_account; }
    int64_t now() const { return m_clock(); }
    // Tokens for a session; `family` carries a refreshed session on, none starts a new one.
    nlohmann::json sign_in_result(const Account& account, const std::optional<std::string>& family = std::nullopt);
    std::optional<Account> bearer_account(const httplib::Request& req);
    std::string sign(const nlohmann::json& claims) const { return jwt_sign(claims, m_key); }
    std::expected<nlohmann::json, std::string> verify(const std::string& token) const
    {
        return jwt_verify(token, m_key, m_clock());
    }
    // Finds the account for a social identity, creating a password-less one on first sight.
    std::expected<Account, std::string> social_account(const std::string& email, const std::string& display_name);
    // The stand-in library: fixtures and what was published since; challenges of its publishing API.
    std::vector<nlohmann::json> lrclib_records() const { return m_lrclib.records(); }
    LrclibLibrary& lrclib() { return m_lrclib; }
    PublishChallenges& publish_challenges() { return m_challenges; }
    // MeCab for Japanese lines; null when it could not start (analyser_problem() says why).
    const MecabTagger* japanese() const { return m_japanese.get(); }
    const std::string& analyser_problem() const { return m_analyser_problem; }
    // Every password sign-in (the API and the browser pages) goes through it.
    SignInLimiter& sign_ins() { return m_sign_ins; }
    // Held from the look-up of a content key to storing its analysis, so one analysis is charged once.
    std::mutex& analysis_mutex() { return m_analysis_mutex; }

private:
    void add_routes();

    Options m_options;
    std::unique_ptr<Store> m_store;
    SignInLimiter m_sign_ins;
    SigningKey m_key;
    DevAccount m_dev_account;
    LrclibLibrary m_lrclib;
    PublishChallenges m_challenges;
    std::unique_ptr<MecabTagger> m_japanese;
    std::string m_analyser_problem;
    std::mutex m_analysis_mutex;
    Clock m_clock;
    std::unique_ptr<httplib::Server> m_server;
    LocalListener m_listener;
};

void add_auth_routes(httplib::Server& server, Service& service);
void add_account_routes(httplib::Server& server, Service& service);
void add_lyrics_routes(httplib::Server& server, Service& service);
void add_standin_routes(httplib::Server& server, Service& service);
void add_lrclib_routes(httplib::Server& server, Service& service);
void add_lrclib_publish_routes(httplib::Server& server, Service& service);

} // namespace devservice
