/*
 * Puts the service together and runs it: the constructor builds the store-backed parts, the
 * guarded HTTP server and its listener, then registers the routes. After that bind() takes the
 * port and run() serves until stop(). Route handlers reach back into the Service for sessions:
 * sign_in_result() issues an access and a refresh token signed with one key, and bearer_account()
 * turns an access token back into an account. Time comes from the injected clock, so tests can
 * move it.
 */
#include "service.h"

#include "encoding.h"
#include "guarded_server.h"
#include "http_helpers.h"

namespace devservice {

namespace {
// 30 days, 2,592,000 seconds; the stored token and its signed `exp` claim both use it.
constexpr int64_t kRefreshTtlSeconds = 30LL * 24 * 3600;
constexpr int64_t kNewAccountBalance = 100;
// 1,048,576 bytes, given both to the connection guard and to httplib's own payload limit.
constexpr std::size_t kMaxBody = 1 << 20;
constexpr int64_t kMaxSignInFailures = 5;
constexpr int64_t kSignInFailureWindowSeconds = 15 * 60;
// The app, the browser preview and the test suites together keep a few dozen
// connections open; idle ones and those still sending their request wait in the
// server's gate, not in a worker. A client that never finishes its headers or
// its body gives its place back after these limits. Shorter read limits dropped
// honest requests whose body came late on a loaded machine.
constexpr GuardLimits kLimits { .workers = 64,
    .header_time = std::chrono::seconds(3),
    .body_time = std::chrono::seconds(10),
    .idle_time = std::chrono::seconds(5),
    .read_time = std::chrono::seconds(5),
    .write_time = std::chrono::seconds(5),
    .max_body_bytes = kMaxBody };
} // namespace

int64_t system_seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Members are initialised in the order service.h declares them, and several depend on it:
// m_sign_ins needs m_store, m_challenges reads the target from m_options and copies `clock` before
// m_clock moves it away, and m_listener refers to the server made just before it. Keep that order
// when adding members.
Service::Service(Options options, std::unique_ptr<Store> store, SigningKey key, DevAccount dev_account,
    std::vector<nlohmann::json> lrclib_records, Clock clock)
    : m_options(std::move(options))
    , m_store(std::move(store))
    , m_sign_ins(*m_store, kMaxSignInFailures, kSignInFailureWindowSeconds)
    , m_key(std::move(key))
    , m_dev_account(std::move(dev_account))
    , m_lrclib(std::move(lrclib_records))
    , m_challenges(parse_pow_target(m_options.lrclib_pow_target).value_or(PowTarget {}), clock)
    , m_clock(std::move(clock))
    , m_server(std::make_unique<GuardedServer>(kLimits))
    , m_listener(*m_server, "")
{
    // A missing MeCab does not stop the service: m_japanese stays null and the reason is kept for
    // analyser_problem().
    if (auto tagger = MecabTagger::open())
        m_japanese = std::move(*tagger);
    else
        m_analyser_problem = tagger.error();
    add_routes();
}

// Defined here because the header only forward-declares httplib::Server, and deleting it through
// unique_ptr needs the complete type.
Service::~Service() = default;

std::expected<int, std::string> Service::bind()
{
    return m_listener.bind(m_options.port);
}

void Service::run()
{
    m_listener.run();
}

void Service::stop()
{
    m_listener.stop();
}

std::string Service::base_url() const
{
    return "http://127.0.0.1:" + std::to_string(m_listener.port());
}

// Returns a null JSON value when the refresh token cannot be stored, so callers must check for it.
nlohmann::json Service::sign_in_result(const Account& account, const std::optional<std::string>& family)
{
    const int64_t now = m_clock();
    const std::string jti = random_token(18);
    const int64_t refresh_exp = now + kRefreshTtlSeconds;
    // Stored before anything is signed, so no refresh token goes out that the store does not know.
    // A new sign-in uses its own jti as the family name.
    if (auto ok = m_store->add_refresh_token(jti, account.id, family.value_or(jti), refresh_exp); !ok)
        return nullptr;
    const std::string access = sign(
        { { "sub", account.id }, { "typ", "access" }, { "iat", now }, { "exp", now + m_options.access_ttl_seconds } });
    const std::string refresh
        = sign({ { "sub", account.id }, { "typ", "refresh" }, { "jti", jti }, { "iat", now }, { "exp", refresh_exp } });
    return { { "accessToken", access }, { "refreshToken", refresh },
        { "user", { { "id", account.id }, { "email", account.email }, { "displayName", account.display_name } } } };
}

std::optional<Account> Service::bearer_account(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (!header.starts_with(prefix))
        return std::nullopt;
    auto claims = verify(header.substr(prefix.size()));
    // Refresh tokens are signed with the same key, so the `typ` check is what keeps one from
    // passing as an access token. A missing `sub` reads as null and fails is_string().
    if (!claims || claims->value("typ", "") != "access" || !(*claims)["sub"].is_string())
        return std::nullopt;
    return m_store->account_by_id((*claims)["sub"].get<std::string>());
}

std::expected<Account, std::string> Service::social_account(const std::string& email, const std::string& display_name)
{
    // An existing account is returned as it is; the display name passed in matters only for a new
    // one.
    if (auto existing = m_store->account_by_email(email))
        return *existing;
    return m_store->create_account(email, display_name, std::nullopt, kNewAccountBalance);
}

void Service::add_routes()
{
    auto& server = *m_server;
    server.set_payload_max_length(kMaxBody);
    // The browser preview calls from another origin; tokens travel in headers,
    // never cookies.
    server.set_default_headers(
        { { "Access-Control-Allow-Origin", "*" }, { "Access-Control-Allow-Methods", "GET, POST, OPTIONS" },
            { "Access-Control-Allow-Headers", "Content-Type, Authorization, Lrclib-Client, X-Publish-Token" },
            { "Access-Control-Max-Age", "600" }, { "Cache-Control", "no-store" } });
    // Answers a browser's preflight on any path; the default headers above carry the permissions.
    server.Options(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        reply_error(res, 500, "internal", "Internal error");
    });

    add_auth_routes(server, *this);
    add_account_routes(server, *this);
    add_lyrics_routes(server, *this);
    add_standin_routes(server, *this);
    add_lrclib_routes(server, *this);
    add_lrclib_publish_routes(server, *this);

    // httplib takes the first matching route in order of registration, so these catch-alls must
    // stay last; a route added after them would never be reached.
    server.Get(
        ".*", [](const httplib::Request&, httplib::Response& res) { reply_error(res, 404, "not_found", "Not found"); });
    server.Post(
        ".*", [](const httplib::Request&, httplib::Response& res) { reply_error(res, 404, "not_found", "Not found"); });
}

} // namespace devservice
