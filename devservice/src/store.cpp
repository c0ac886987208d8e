/*
 * Keeps accounts, sessions, analyses and decks in one SQLite database behind typed methods. open()
 * creates or upgrades the schema before a caller gets the Store. The methods then hold m_mutex
 * while they work, so that several statements, or a statement and the changes() count it left,
 * belong together. Steps that may happen only once put their condition into the WHERE clause of an
 * UPDATE and learn from changes() whether it matched.
 */
#include "store.h"

#include "encoding.h"

namespace devservice {

namespace {

// IF NOT EXISTS lets the script run on every start, but it also leaves an existing table as it is:
// a column added here reaches old data folders only through a step in migrate(). NOCASE makes
// e-mail comparison and uniqueness ignore ASCII case, and UNIQUE (deck_id, kind, front) is the
// table's own guard against duplicate cards.
constexpr std::string_view kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
  id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, display_name TEXT NOT NULL DEFAULT '',
  password_hash TEXT, token_balance INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS login_failures (
  email TEXT NOT NULL COLLATE NOCASE, at INTEGER NOT NULL, client TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS refresh_tokens (
  jti TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id), expires_at INTEGER NOT NULL,
  family TEXT NOT NULL DEFAULT '', used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS device_sessions (
  poll_token_hash TEXT PRIMARY KEY, code TEXT NOT NULL UNIQUE, device_name TEXT NOT NULL, platform TEXT NOT NULL,
  status TEXT NOT NULL, account_id TEXT, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS browser_grants (
  secret_hash TEXT PRIMARY KEY, kind TEXT NOT NULL, challenge TEXT NOT NULL, client_id TEXT NOT NULL,
  redirect_uri TEXT NOT NULL, email TEXT NOT NULL, display_name TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS token_spend (
  account_id TEXT NOT NULL REFERENCES accounts(id), feature TEXT NOT NULL, amount INTEGER NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS analyses (content_key TEXT PRIMARY KEY, document TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS decks (
  id TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id), title TEXT NOT NULL,
  lyrics INTEGER NOT NULL, language TEXT NOT NULL, published INTEGER NOT NULL DEFAULT 0,
  capacity INTEGER NOT NULL DEFAULT 3000, media_bytes INTEGER NOT NULL DEFAULT 0, seq INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cards (
  id INTEGER PRIMARY KEY, deck_id TEXT NOT NULL REFERENCES decks(id), kind TEXT NOT NULL, front TEXT NOT NULL,
  body TEXT NOT NULL, created_at INTEGER NOT NULL, UNIQUE (deck_id, kind, front));
)SQL";

// The column order is a contract with account_from(), which reads by position; the trailing space
// lets a WHERE clause be appended.
constexpr std::string_view kAccountColumns
    = "SELECT id, email, display_name, password_hash, token_balance FROM accounts ";

Account account_from(const SqlRow& row)
{
    return Account { text_of(row[0]), text_of(row[1]), text_of(row[2]), optional_text(row[3]), int_of(row[4]) };
}

// The subquery counts the cards on each read, so there is no stored counter to drift from the
// cards table. deck_from() reads these columns by position.
constexpr std::string_view kDeckColumns
    = "SELECT d.id, d.title, (SELECT COUNT(*) FROM cards c WHERE c.deck_id = d.id), d.lyrics, d.language, "
      "d.published, d.capacity, d.media_bytes FROM decks d ";

Deck deck_from(const SqlRow& row)
{
    return Deck { text_of(row[0]), text_of(row[1]), int_of(row[2]), int_of(row[3]) != 0, text_of(row[4]),
        int_of(row[5]) != 0, int_of(row[6]), int_of(row[7]) };
}

} // namespace

std::expected<std::unique_ptr<Store>, std::string> Store::open(const std::filesystem::path& file)
{
    auto db = Database::open(file);
    if (!db)
        return std::unexpected(db.error());
    std::unique_ptr<Store> store(new Store(std::move(*db)));
    if (auto ok = store->migrate(); !ok)
        return std::unexpected(ok.error());
    return store;
}

std::expected<std::unique_ptr<Store>, std::string> Store::open_in_memory()
{
    return open(":memory:");
}

// Runs inside open(), before the Store can be shared, and so takes no lock. The script comes first
// so that both tables exist when their columns are looked up. Each upgrade step then runs only if
// its column is missing, so a later start skips it.
std::expected<void, std::string> Store::migrate()
{
    if (auto ok = m_db.exec_script(kSchema); !ok)
        return ok;
    // Data folders from before failures were counted per client: their failures belong to no client.
    auto client = m_db.query("SELECT name FROM pragma_table_info('login_failures') WHERE name = 'client'");
    if (!client)
        return std::unexpected(client.error());
    if (client->empty())
        if (auto ok = m_db.exec_script("ALTER TABLE login_failures ADD COLUMN client TEXT NOT NULL DEFAULT '';"); !ok)
            return ok;
    // Data folders from before token families: each stored token becomes a family of its own.
    auto columns = m_db.query("SELECT name FROM pragma_table_info('refresh_tokens') WHERE name = 'family'");
    if (!columns)
        return std::unexpected(columns.error());
    // Copying jti into family matches how a new session names its family. Left on the shared
    // default, all old tokens would form one family, and a single replay in use_refresh_token()
    // would delete them together.
    if (columns->empty())
        return m_db.exec_script("ALTER TABLE refresh_tokens ADD COLUMN family TEXT NOT NULL DEFAULT '';"
                                "ALTER TABLE refresh_tokens ADD COLUMN used INTEGER NOT NULL DEFAULT 0;"
                                "UPDATE refresh_tokens SET family = jti;");
    return {};
}

std::optional<std::string> Store::setting(const std::string& name)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT value FROM settings WHERE name = ?", { name });
    if (!rows || rows->empty())
        return std::nullopt;
    return text_of((*rows)[0][0]);
}

std::expected<void, std::string> Store::set_setting(const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("INSERT INTO settings (name, value) VALUES (?, ?) "
                           "ON CONFLICT (name) DO UPDATE SET value = excluded.value",
        { name, value });
    if (!rows)
        return std::unexpected(rows.error());
    return {};
}

// `where` is pasted into the SQL and must be a fixed clause with one placeholder; outside text
// goes through `value`, which is bound. The lock is taken here, unlike in decks_where().
std::optional<Account> Store::account_where(std::string_view where, const std::string& value)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query(std::string(kAccountColumns) + std::string(where), { value });
    if (!rows || rows->empty())
        return std::nullopt;
    return account_from((*rows)[0]);
}

std::optional<Account> Store::account_by_email(const std::string& email)
{
    return account_where("WHERE email = ?", email);
}

std::optional<Account> Store::account_by_id(const std::string& id)
{
    return account_where("WHERE id = ?", id);
}

// The id is drawn here and returned with the account. An address already in use, in whatever ASCII
// case, breaks the UNIQUE rule and comes back as an error.
std::expected<Account, std::string> Store::create_account(const std::string& email, const std::string& display_name,
    std::optional<std::string> password_hash, int64_t balance)
{
    std::lock_guard lock(m_mutex);
    Account account { "usr_" + random_token(9), email, display_name, std::move(password_hash), balance };
    SqlValue hash = account.password_hash ? SqlValue(*account.password_hash) : SqlValue(nullptr);
    auto rows = m_db.query(
        "INSERT INTO accounts (id, email, display_name, password_hash, token_balance) VALUES (?, ?, ?, ?, ?)",
        { account.id, email, display_name, hash, balance });
    if (!rows)
        return std::unexpected(rows.error());
    return account;
}

std::expected<void, std::string> Store::set_password_hash(const std::string& account_id, const std::string& hash)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("UPDATE accounts SET password_hash = ? WHERE id = ?", { hash, account_id });
    if (!rows)
        return std::unexpected(rows.error());
    return {};
}

// The bound is inclusive: with now at 10,000 and a window of 900 the limiter passes 9,100, so a
// failure at 9,100 still counts and one at 9,099 does not.
int64_t Store::login_failures(const std::string& email, const std::string& client, int64_t since)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query(
        "SELECT COUNT(*) FROM login_failures WHERE email = ? AND client = ? AND at >= ?", { email, client, since });
    return rows && !rows->empty() ? int_of((*rows)[0][0]) : 0;
}

void Store::add_login_failure(const std::string& email, const std::string& client, int64_t at)
{
    std::lock_guard lock(m_mutex);
    (void)m_db.query("INSERT INTO login_failures (email, at, client) VALUES (?, ?, ?)", { email, at, client });
}

void Store::clear_login_failures(const std::string& email, const std::string& client)
{
    std::lock_guard lock(m_mutex);
    (void)m_db.query("DELETE FROM login_failures WHERE email = ? AND client = ?", { email, client });
}

std::expected<void, std::string> Store::add_refresh_token(
    const std::string& jti, const std::string& account_id, const std::string& family, int64_t expires_at)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("INSERT INTO refresh_tokens (jti, account_id, expires_at, family) VALUES (?, ?, ?, ?)",
        { jti, account_id, expires_at, family });
    if (!rows)
        return std::unexpected(rows.error());
    return {};
}

// Accepts a refresh token once and returns its family, which sign_in_result() needs to carry the
// session on. Unknown, expired and already used tokens all return nothing.
std::optional<std::string> Store::use_refresh_token(const std::string& jti, int64_t now)
{
    std::lock_guard lock(m_mutex);
    // Used tokens stay until they expire, so a replay is still recognised; expired ones fail their check anyway.
    (void)m_db.query("DELETE FROM refresh_tokens WHERE expires_at <= ?", { now });
    auto rows = m_db.query("SELECT family, used FROM refresh_tokens WHERE jti = ?", { jti });
    if (!rows || rows->empty())
        return std::nullopt;
    const std::string family = text_of((*rows)[0][0]);
    // A used token coming back may mean that two parties hold it, so the whole family goes. If A
    // was exchanged for B and B for C, presenting A again deletes all three rows, and the session
    // has to start with a new sign-in.
    if (int_of((*rows)[0][1]) != 0) {
        (void)m_db.query("DELETE FROM refresh_tokens WHERE family = ?", { family });
        return std::nullopt;
    }
    // The token is accepted only when this statement itself moved used from 0 to 1.
    auto used = m_db.query("UPDATE refresh_tokens SET used = 1 WHERE jti = ? AND used = 0", { jti });
    if (!used || m_db.changes() != 1)
        return std::nullopt;
    return family;
}

// Only the hash of the poll token is stored, so the token cannot be read back from the table. A
// code that is already present breaks its UNIQUE rule and is returned as an error.
std::expected<void, std::string> Store::add_device_session(const std::string& poll_token, const DeviceSession& session)
{
    std::lock_guard lock(m_mutex);
    auto rows
        = m_db.query("INSERT INTO device_sessions (poll_token_hash, code, device_name, platform, status, expires_at) "
                     "VALUES (?, ?, ?, ?, 'pending', ?)",
            { sha256_hex(poll_token), session.code, session.device_name, session.platform, session.expires_at });
    if (!rows)
        return std::unexpected(rows.error());
    return {};
}

// Shared by both look-ups, which must select the six columns in this order. account_id is NULL
// until decide_device() names one. expires_at is passed on untested, so comparing it with the
// clock is up to the caller.
static std::optional<DeviceSession> device_from(const std::expected<std::vector<SqlRow>, std::string>& rows)
{
    if (!rows || rows->empty())
        return std::nullopt;
    const auto& row = (*rows)[0];
    return DeviceSession { text_of(row[0]), text_of(row[1]), text_of(row[2]), text_of(row[3]), optional_text(row[4]),
        int_of(row[5]) };
}

std::optional<DeviceSession> Store::device_by_poll_token(const std::string& poll_token)
{
    std::lock_guard lock(m_mutex);
    return device_from(m_db.query("SELECT code, device_name, platform, status, account_id, expires_at "
                                  "FROM device_sessions WHERE poll_token_hash = ?",
        { sha256_hex(poll_token) }));
}

std::optional<DeviceSession> Store::device_by_code(const std::string& code)
{
    std::lock_guard lock(m_mutex);
    return device_from(m_db.query("SELECT code, device_name, platform, status, account_id, expires_at "
                                  "FROM device_sessions WHERE code = ?",
        { code }));
}

// A session leaves pending once: the WHERE clause matches nothing after the first decision, so of
// two answers to one code the later returns false and changes nothing.
bool Store::decide_device(const std::string& code, const std::string& status, std::optional<std::string> account_id)
{
    std::lock_guard lock(m_mutex);
    SqlValue account = account_id ? SqlValue(*account_id) : SqlValue(nullptr);
    auto rows
        = m_db.query("UPDATE device_sessions SET status = ?, account_id = ? WHERE code = ? AND status = 'pending'",
            { status, account, code });
    // changes() speaks for the last statement on the connection, so it has to be read before the
    // lock is released.
    return rows && m_db.changes() == 1;
}

// Succeeds once per session: the first call turns approved into consumed and returns true, while a
// repeat or a session in another status matches no row.
bool Store::consume_device(const std::string& poll_token)
{
    std::lock_guard lock(m_mutex);
    auto rows
        = m_db.query("UPDATE device_sessions SET status = 'consumed' WHERE poll_token_hash = ? AND status = 'approved'",
            { sha256_hex(poll_token) });
    return rows && m_db.changes() == 1;
}

std::expected<void, std::string> Store::add_browser_grant(const std::string& secret, const BrowserGrant& grant)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query(
        "INSERT INTO browser_grants (secret_hash, kind, challenge, client_id, redirect_uri, email, display_name, "
        "expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        { sha256_hex(secret), grant.kind, grant.challenge, grant.client_id, grant.redirect_uri, grant.email,
            grant.display_name, grant.expires_at });
    if (!rows)
        return std::unexpected(rows.error());
    return {};
}

// A grant is meant to be taken once. The DELETE leaves out the kind, so presenting a secret for
// the wrong kind returns nothing and still uses it up. expires_at comes back untested, for the
// caller to check.
std::optional<BrowserGrant> Store::take_browser_grant(const std::string& secret, const std::string& kind)
{
    std::lock_guard lock(m_mutex);
    const std::string hash = sha256_hex(secret);
    auto rows = m_db.query("SELECT kind, challenge, client_id, redirect_uri, email, display_name, expires_at "
                           "FROM browser_grants WHERE secret_hash = ? AND kind = ?",
        { hash, kind });
    (void)m_db.query("DELETE FROM browser_grants WHERE secret_hash = ?", { hash });
    if (!rows || rows->empty())
        return std::nullopt;
    const auto& row = (*rows)[0];
    return BrowserGrant { text_of(row[0]), text_of(row[1]), text_of(row[2]), text_of(row[3]), text_of(row[4]),
        text_of(row[5]), int_of(row[6]) };
}

std::expected<ChargeOutcome, std::string> Store::charge(
    const std::string& account_id, const std::string& feature, int64_t amount, int64_t at)
{
    std::lock_guard lock(m_mutex);
    // Test and subtraction are one statement, so a positive amount cannot push the balance below
    // zero. From 100, a charge of 30 leaves 70; a charge of 80 then matches no row and the balance
    // stays at 70.
    auto updated
        = m_db.query("UPDATE accounts SET token_balance = token_balance - ? WHERE id = ? AND token_balance >= ?",
            { amount, account_id, amount });
    if (!updated)
        return std::unexpected(updated.error());
    // No changed row means too small a balance or an account id that does not exist; both are
    // reported as Insufficient.
    if (m_db.changes() != 1)
        return ChargeOutcome::Insufficient;
    auto booked = m_db.query("INSERT INTO token_spend (account_id, feature, amount, at) VALUES (?, ?, ?, ?)",
        { account_id, feature, amount, at });
    if (!booked)
        return std::unexpected(booked.error());
    return ChargeOutcome::Charged;
}

// Adds up what charge() booked, one key per feature: entries of 5 and 7 for the same feature give
// 12. Without spending the result is an empty object, not null.
nlohmann::json Store::usage_since(const std::string& account_id, int64_t since)
{
    std::lock_guard lock(m_mutex);
    nlohmann::json usage = nlohmann::json::object();
    auto rows = m_db.query("SELECT feature, SUM(amount) FROM token_spend WHERE account_id = ? AND at >= ? "
                           "GROUP BY feature ORDER BY feature",
        { account_id, since });
    if (rows)
        for (const auto& row : *rows)
            usage[text_of(row[0])] = int_of(row[1]);
    return usage;
}

std::optional<nlohmann::json> Store::analysis(const std::string& content_key)
{
    std::lock_guard lock(m_mutex);
    auto rows = m_db.query("SELECT document FROM analyses WHERE content_key = ?", { content_key });
    if (!rows || rows->empty())
        return std::nullopt;
    // The false argument turns off exceptions; text that does not parse gives a discarded value,
    // which is reported as no analysis.
    auto document = nlohmann::json::parse(text_of((*rows)[0][0]), nullptr, false);
    if (document.is_discarded())
        return std::nullopt;
    return document;
}

std::expected<void, std::string> Store::put_analysis(
    const std::string& content_key, const nlohmann::json& document, int64_t at)
{
    std::lock_guard lock(m_mutex);
    // The first analysis stored under a key stays; a later one is ignored and still returns
    // success.
    auto rows = m_db.query("INSERT OR IGNORE INTO analyses (content_key, document, created_at) VALUES (?, ?, ?)",
        { content_key, document.dump(), at });
    if (!rows)
        return std::unexpected(rows.error());
    return {};
}

// Takes no lock, because its callers already hold m_mutex. `where` becomes part of the SQL, so
// values belong in `params`. A failed query gives an empty list.
std::vector<Deck> Store::decks_where(std::string_view where, std::initializer_list<SqlValue> params)
{
    auto rows = m_db.query(std::string(kDeckColumns) + std::string(where), params);
    std::vector<Deck> decks;
    if (rows)
        for (const auto& row : *rows)
            decks.push_back(deck_from(row));
    return decks;
}

std::vector<Deck> Store::decks_of(const std::string& account_id)
{
    std::lock_guard lock(m_mutex);
    return decks_where("WHERE d.account_id = ? ORDER BY d.seq", { account_id });
}

// Matching the account as well as the id makes another account's deck look the same as one that
// does not exist.
std::optional<Deck> Store::deck(const std::string& account_id, const std::string& deck_id)
{
    std::lock_guard lock(m_mutex);
    auto decks = decks_where("WHERE d.account_id = ? AND d.id = ?", { account_id, deck_id });
    if (decks.empty())
        return std::nullopt;
    return decks.front();
}

// Several lyric decks may share a language; the one with the lowest seq is used, so repeated calls
// agree on the same deck.
std::optional<Deck> Store::lyric_deck_for(const std::string& account_id, const std::string& language)
{
    std::lock_guard lock(m_mutex);
    auto decks = decks_where(
        "WHERE d.account_id = ? AND d.lyrics = 1 AND d.language = ? ORDER BY d.seq LIMIT 1", { account_id, language });
    if (decks.empty())
        return std::nullopt;
    return decks.front();
}

std::expected<Deck, std::string> Store::create_deck(const std::string& account_id, const Deck& deck)
{
    std::lock_guard lock(m_mutex);
    Deck made = deck;
    made.id = "dck_" + random_token(9);
    made.card_count = 0;
    // A capacity of zero or less is replaced by 3000, the same number as the column default.
    if (made.capacity <= 0)
        made.capacity = 3000;
    // seq is one above the highest in the table, counted over all accounts: 1 for the first deck,
    // 8 after a highest of 7. decks_of() sorts by it, so new decks come last.
    auto rows = m_db.query(
        "INSERT INTO decks (id, account_id, title, lyrics, language, published, capacity, media_bytes, seq) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(seq), 0) + 1 FROM decks))",
        { made.id, account_id, made.title, int64_t { made.lyrics }, made.language, int64_t { made.published },
            made.capacity, made.media_bytes });
    if (!rows)
        return std::unexpected(rows.error());
    return made;
}

std::expected<CardOutcome, std::string> Store::add_card(const std::string& deck_id, const std::string& kind,
    const std::string& front, const nlohmann::json& body, int64_t at)
{
    std::lock_guard lock(m_mutex);
    auto transaction = Transaction::begin(m_db);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto existing
        = m_db.query("SELECT 1 FROM cards WHERE deck_id = ? AND kind = ? AND front = ?", { deck_id, kind, front });
    if (!existing)
        return std::unexpected(existing.error());
    // Tested before the capacity, so a card that a full deck already holds is reported as
    // Duplicate, not DeckFull.
    if (!existing->empty())
        return CardOutcome::Duplicate;
    // Yields 1 while there is room: with a capacity of 3000, 2,999 cards give 1 and 3,000 give 0.
    // An unknown deck gives no row at all, which tells it apart from a full one.
    auto room = m_db.query("SELECT (SELECT COUNT(*) FROM cards WHERE deck_id = ?) < capacity FROM decks WHERE id = ?",
        { deck_id, deck_id });
    if (!room)
        return std::unexpected(room.error());
    if (room->empty())
        return std::unexpected("no deck " + deck_id);
    if (int_of((*room)[0][0]) == 0)
        return CardOutcome::DeckFull;
    auto added = m_db.query("INSERT INTO cards (deck_id, kind, front, body, created_at) VALUES (?, ?, ?, ?, ?)",
        { deck_id, kind, front, body.dump(), at });
    if (!added)
        return std::unexpected(added.error());
    // Added is returned only after the commit has succeeded; the returns above leave without one
    // and have no new card to keep.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(committed.error());
    return CardOutcome::Added;
}

} // namespace devservice
