/*
 * Prepares the store before serving: it proves the data folder and database can be written,
 * settles the signing key, makes sure the development account exists and loads seed data from JSON
 * files. The signing key has to come before the account, because the default password is computed
 * from it. Failures come back as text for the caller to show, except while seeding decks, where
 * they are ignored.
 */
#include "bootstrap.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "analysis.h"
#include "encoding.h"
#include "passwords.h"

namespace devservice {

namespace {

constexpr const char* kDefaultDevEmail = "dev@cantora.test";
constexpr int64_t kDevBalance = 12345;

std::expected<nlohmann::json, std::string> read_json(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::unexpected("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded())
        return std::unexpected(file.string() + " is not JSON");
    return parsed;
}

std::vector<std::filesystem::path> json_files(const std::filesystem::path& dir)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that cannot be opened yields no entries, so the result is then empty. Subfolders
    // are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting makes load order, and with it the ids handed out to
    // fixtures, repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string env_value(const Environment& env, const char* name)
{
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
}

// Computes an HMAC of a fixed label under the signing key and maps its first 16 bytes to
// characters, with a dash after every fourth but the last, 19 characters in all. The alphabet has
// 32 characters, which divides 256, so the remainder favours none: byte 100 gives index 4, "e".
// Changing the label, the alphabet or the key changes the password.
std::string derived_password(const SigningKey& key)
{
    static constexpr std::string_view alphabet = "abcdefghijkmnpqrstuvwxyz23456789";
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> mac {};
    const std::string_view label = "cantora-devservice dev account password";
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(label.data()), label.size());
    crypto_auth_hmacsha256_final(&state, mac.data());
    std::string password;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 8 || i == 12)
            password.push_back('-');
        password.push_back(alphabet[mac[i] % alphabet.size()]);
    }
    return password;
}

// Results are dropped on purpose of the void casts: a deck that cannot be made does not stop
// start-up.
void seed_decks(Store& store, const std::string& account_id)
{
    // One deck per error the desktop app must explain, besides an ordinary one.
    (void)store.create_deck(account_id, Deck { .title = "Everyday Japanese", .lyrics = false, .language = "ja" });
    (void)store.create_deck(
        account_id, Deck { .title = "JLPT N5 (published)", .lyrics = false, .language = "ja", .published = true });
    (void)store.create_deck(account_id,
        Deck { .title = "Picture book", .lyrics = false, .language = "ja", .media_bytes = 80LL * 1024 * 1024 });
    // Capacity 1 plus the one card added below leaves no room for another.
    auto full = store.create_deck(
        account_id, Deck { .title = "Full deck", .lyrics = false, .language = "ja", .capacity = 1 });
    if (full)
        (void)store.add_card(full->id, "word", "満杯", { { "front", "満杯" }, { "meaning", "full" } }, 0);
}

} // namespace

std::expected<void, std::string> check_data_folder(const std::filesystem::path& dir)
{
    // mkstemp replaces the X's in this buffer, so it must be writable, and unlink below then gets
    // the name really created.
    std::string probe = (dir / ".write-check-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0)
        return std::unexpected("the data folder " + dir.string() + " is not writable (" + std::strerror(errno)
            + "); make it writable or choose another folder with --data");
    close(fd);
    unlink(probe.c_str());
    return {};
}

std::expected<void, std::string> check_database_writable(Store& store, const std::filesystem::path& file, int64_t now)
{
    // SQLite can open a file read-only even when asked for read and write, so only a real write
    // settles the question.
    if (auto ok = store.set_setting("last_start", std::to_string(now)); !ok)
        return std::unexpected("the database " + file.string() + " is read-only (" + ok.error()
            + "); make it writable or choose another folder with --data");
    return {};
}

std::expected<SigningKey, std::string> load_signing_key(Store& store, const Environment& env)
{
    const std::string configured = env_value(env, "CANTORA_DEVSERVICE_SIGNING_KEY");
    if (!configured.empty()) {
        if (configured.size() < 32)
            return std::unexpected("CANTORA_DEVSERVICE_SIGNING_KEY must be at least 32 characters");
        // Hashing brings a configured text of any accepted length to 32 bytes. It is not saved, so
        // the stored key is untouched and applies again once the variable is gone.
        SigningKey key(crypto_hash_sha256_BYTES);
        crypto_hash_sha256(key.data(), reinterpret_cast<const unsigned char*>(configured.data()), configured.size());
        return key;
    }
    if (auto stored = store.setting("signing_key")) {
        auto key = hex_decode(*stored);
        if (key && key->size() == 32)
            return *key;
        // A damaged key is an error and is not replaced, since a new key would also change the
        // derived password.
        return std::unexpected("the stored signing key is damaged");
    }
    SigningKey key(32);
    randombytes_buf(key.data(), key.size());
    // The key is returned only once it is stored; otherwise the next start would make a different
    // one.
    if (auto ok = store.set_setting("signing_key", hex_encode(key)); !ok)
        return std::unexpected(ok.error());
    return key;
}

std::expected<DevAccount, std::string> ensure_dev_account(Store& store, const SigningKey& key, const Environment& env)
{
    DevAccount dev { env_value(env, "CANTORA_DEV_EMAIL"), env_value(env, "CANTORA_DEV_PASSWORD") };
    // A variable set to an empty string counts as unset, here and for the password.
    if (dev.email.empty())
        dev.email = kDefaultDevEmail;
    if (dev.password.empty())
        dev.password = derived_password(key);

    auto account = store.account_by_email(dev.email);
    if (!account) {
        auto hash = hash_password(dev.password);
        if (!hash)
            return std::unexpected(hash.error());
        auto made = store.create_account(dev.email, "Dev User", *hash, kDevBalance);
        if (!made)
            return std::unexpected(made.error());
        // Decks are seeded only along with a new account, so later starts do not add them again.
        seed_decks(store, made->id);
        return dev;
    }
    // Brings an existing account in line with the current password, for example after
    // CANTORA_DEV_PASSWORD changed. A matching hash is left alone, so an ordinary start writes
    // nothing here.
    if (!account->password_hash || !password_matches(*account->password_hash, dev.password)) {
        auto hash = hash_password(dev.password);
        if (!hash)
            return std::unexpected(hash.error());
        if (auto ok = store.set_password_hash(account->id, *hash); !ok)
            return std::unexpected(ok.error());
    }
    return dev;
}

std::expected<int, std::string> seed_analyses(Store& store, const std::filesystem::path& seed_dir, int64_t now)
{
    int count = 0;
    for (const auto& file : json_files(seed_dir / "analyses")) {
        auto document = read_json(file);
        if (!document)
            return std::unexpected(document.error());
        auto request = request_of_document(*document);
        // The first bad file ends the run; documents from the files before it have already been
        // put in the store.
        if (!request)
            return std::unexpected(file.string() + ": " + request.error());
        // The key comes from the document's own lang, gloss and line texts, so a request with the
        // same three values has the same key.
        if (auto ok = store.put_analysis(content_key(*request), *document, now); !ok)
            return std::unexpected(ok.error());
        ++count;
    }
    return count;
}

std::expected<std::vector<nlohmann::json>, std::string> load_lrclib_fixtures(const std::filesystem::path& dir)
{
    // json_files would return an empty list for a missing folder, so the mistake has to be caught
    // here.
    if (!std::filesystem::is_directory(dir))
        return std::unexpected(dir.string() + " is not a folder");
    std::vector<nlohmann::json> records;
    for (const auto& file : json_files(dir)) {
        auto parsed = read_json(file);
        if (!parsed)
            return std::unexpected(parsed.error());
        if (parsed->is_array()) {
            // Array entries that are not objects are skipped without an error, as is a file
            // holding a bare value.
            for (auto& record : *parsed)
                if (record.is_object())
                    records.push_back(record);
        } else if (parsed->is_object()) {
            records.push_back(*parsed);
        }
    }
    // Records without an id get one after the largest given, so ids stay unique and /get/<id> finds each.
    int64_t largest = 0;
    std::set<int64_t> seen;
    // Given ids are all gathered before any is assigned, since a later record may hold a number
    // that would otherwise be handed out. Ids 7, none, 3, none end as 7, 8, 3, 9; with no ids
    // given, numbering starts at 1.
    for (const auto& record : records) {
        if (!record.contains("id"))
            continue;
        if (!record["id"].is_number_integer())
            return std::unexpected(dir.string() + ": an LRCLIB id must be an integer");
        const int64_t id = record["id"].get<int64_t>();
        if (!seen.insert(id).second)
            return std::unexpected(dir.string() + ": LRCLIB id " + std::to_string(id) + " is used twice");
        largest = std::max(largest, id);
    }
    for (auto& record : records)
        if (!record.contains("id"))
            record["id"] = ++largest;
    return records;
}

} // namespace devservice
