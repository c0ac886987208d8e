#pragma once
// Everything the service keeps: accounts, sign-in grants, usage, analyses, decks and cards, in one SQLite file.
// Thread-safe: every public call takes m_mutex, so httplib's worker threads may call it freely.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "database.h"

namespace devservice {

struct Account {
    std::string id;
    std::string email;
    std::string display_name;
    std::optional<std::string> password_hash; // absent for accounts that sign in only with Google or Apple
    int64_t token_balance = 0;
};

struct DeviceSession {
    std::string code;
    std::string device_name;
    std::string platform;
    std::string status; // pending, approved, denied, consumed
    std::optional<std::string> account_id;
    int64_t expires_at = 0;
};

struct BrowserGrant {
    std::string kind; // google or apple
    std::string challenge;
    std::string client_id;
    std::string redirect_uri;
    std::string email;
    std::string display_name;
    int64_t expires_at = 0;
};

struct Deck {
    std::string id;
    std::string title;
    int64_t card_count = 0;
    bool lyrics = false;
    std::string language;
    bool published = false;
    int64_t capacity = 0;
    int64_t media_bytes = 0;
};

enum class ChargeOutcome { Charged, Insufficient };
enum class CardOutcome { Added, Duplicate, DeckFull };

class Store {
public:
    static std::expected<std::unique_ptr<Store>, std::string> open(const std::filesystem::path& file);
    static std::expected<std::unique_ptr<Store>, std::string> open_in_memory();

    std::optional<std::string> setting(const std::string& name);
    std::expected<void, std::string> set_setting(const std::string& name, const std::string& value);

    std::optional<Account> account_by_email(const std::string& email);
    std::optional<Account> account_by_id(const std::string& id);
    std::expected<Account, std::string> create_account(const std::string& email, const std::string& display_name,
        std::optional<std::string> password_hash, int64_t balance);
    std::expected<void, std::string> set_password_hash(const std::string& account_id, const std::string& hash);

    // Failed sign-ins, counted per account and client address (SignInLimiter decides what they mean).
    int64_t login_failures(const std::string& email, const std::string& client, int64_t since);
    void add_login_failure(const std::string& email, const std::string& client, int64_t at);
    void clear_login_failures(const std::string& email, const std::string& client);

    // `family` names the sign-in the token descends from: a new sign-in starts one, each refresh passes it on.
    std::expected<void, std::string> add_refresh_token(
        const std::string& jti, const std::string& account_id, const std::string& family, int64_t expires_at);
    // Marks the token used and returns its family, so each refresh token works once. A token that comes back
    // after its use means a copy is in other hands: the whole family is revoked, its newest token too.
    std::optional<std::string> use_refresh_token(const std::string& jti, int64_t now);

    std::expected<void, std::string> add_device_session(const std::string& poll_token, const DeviceSession& session);
    std::optional<DeviceSession> device_by_poll_token(const std::string& poll_token);
    std::optional<DeviceSession> device_by_code(const std::string& code);
    bool decide_device(const std::string& code, const std::string& status, std::optional<std::string> account_id);
    bool consume_device(const std::string& poll_token);

    std::expected<void, std::string> add_browser_grant(const std::string& secret, const BrowserGrant& grant);
    // One-time: the grant is removed whether or not it is still valid.
    std::optional<BrowserGrant> take_browser_grant(const std::string& secret, const std::string& kind);

    // Takes `amount` from the balance and books it under `feature`, or reports the balance as too small.
    std::expected<ChargeOutcome, std::string> charge(
        const std::string& account_id, const std::string& feature, int64_t amount, int64_t at);
    nlohmann::json usage_since(const std::string& account_id, int64_t since);

    std::optional<nlohmann::json> analysis(const std::string& content_key);
    std::expected<void, std::string> put_analysis(
        const std::string& content_key, const nlohmann::json& document, int64_t at);

    std::vector<Deck> decks_of(const std::string& account_id);
    std::optional<Deck> deck(const std::string& account_id, const std::string& deck_id);
    std::optional<Deck> lyric_deck_for(const std::string& account_id, const std::string& language);
    std::expected<Deck, std::string> create_deck(const std::string& account_id, const Deck& deck);
    // Adds a card unless the deck already holds one of that kind and front, or holds its capacity of cards;
    // the check and the insert are one transaction, so concurrent saves cannot overfill a deck.
    std::expected<CardOutcome, std::string> add_card(const std::string& deck_id, const std::string& kind,
        const std::string& front, const nlohmann::json& body, int64_t at);

private:
    explicit Store(Database db)
        : m_db(std::move(db))
    {
    }
    std::expected<void, std::string> migrate();
    std::optional<Account> account_where(std::string_view sql, const std::string& value);
    std::vector<Deck> decks_where(std::string_view sql, std::initializer_list<SqlValue> params);

    std::mutex m_mutex;
    Database m_db;
};

} // namespace devservice
