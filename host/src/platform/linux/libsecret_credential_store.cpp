/*
 * Keeps a secret per service and account in the desktop keyring through the Secret Service.
 * Loading, saving and clearing each hand a lambda to call(), which holds the mutex, opens the
 * connection on first use and runs the lambda. A Failure marked connection_lost drops the
 * connection and runs the lambda once more, so each lambda has to be repeatable from its start.
 * The libsecret calls are synchronous: the calling thread blocks, possibly for as long as an
 * unlock prompt is open, and other callers wait on the mutex meanwhile.
 */
#include "platform/linux/libsecret_credential_store.h"
#include <libsecret/secret.h>
#include <memory>
#include <type_traits>

namespace cantora::platform::linux_backend {

namespace {

// Items carry `service` and `account` so that `secret-tool lookup service S account A` finds them.
SecretSchema const* credential_schema()
{
    // SECRET_SCHEMA_DONT_MATCH_NAME leaves the schema name out of lookups, so an item stored under
    // another schema with the same two attributes is found too.
    static SecretSchema const schema = {
        "org.freedesktop.Secret.Generic",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
    };
    return &schema;
}

constexpr char const* kLockedRead
    = "the keyring is locked: unlock it to stay signed in (the refresh token was not read)";
constexpr char const* kLockedClear = "the keyring is locked: the refresh token could not be deleted";

struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
// Frees the list and drops the reference held on each item. An empty GList is a null pointer, for
// which unique_ptr skips the deleter.
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

// A failed call, and whether it failed because the connection or the session went away.
struct Failure {
    std::string text;
    bool connection_lost { false };
};

// Decides whether call() may retry. Any error in the G_DBUS_ERROR domain counts as a lost
// connection, as does a closed stream. Other errors are judged by their text: "The session does
// not exist" contains both "session" and "not exist" and so counts, while "session busy" does not.
Failure failure_of(ErrorPtr const& error, char const* fallback)
{
    Failure failure;
    std::string message = error.message();
    failure.text = message.empty() ? fallback : message;
    failure.connection_lost = error
        && (error.get()->domain == G_DBUS_ERROR || error.matches(G_IO_ERROR, G_IO_ERROR_CLOSED)
            || (message.find("session") != std::string::npos && message.find("not exist") != std::string::npos));
    return failure;
}

std::unique_ptr<GHashTable, HashTableUnref> attributes_for(std::string const& service, std::string const& account)
{
    return std::unique_ptr<GHashTable, HashTableUnref>(
        secret_attributes_build(credential_schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

// The entry's items; with SECRET_SEARCH_UNLOCK the desktop's unlock prompt runs first where one is needed.
std::expected<ItemList, Failure> search(
    SecretService* handle, std::string const& service, std::string const& account, SecretSearchFlags flags)
{
    auto attributes = attributes_for(service, account);
    ErrorPtr error;
    ItemList items(
        secret_service_search_sync(handle, credential_schema(), attributes.get(), flags, nullptr, error.out()));
    // A null list is also the normal result when nothing matches, so the error decides whether the
    // search failed, not the list.
    if (error)
        return std::unexpected(failure_of(error, "the keyring could not be searched"));
    return items;
}

// For outcomes a new connection would not change, such as a locked keyring: connection_lost is
// false, so call() returns the text without a retry.
template <typename T> std::expected<T, Failure> fail(std::string text)
{
    return std::unexpected(Failure { std::move(text), false });
}

} // namespace

// Runs with m_mutex held, as call() does. The returned pointer is borrowed from m_service and must
// not be used after forget_service(). A failed open leaves m_service empty, so the next call tries
// again.
std::expected<SecretService*, std::string> LibsecretCredentialStore::service()
{
    if (m_service)
        return m_service.get();
    ErrorPtr error;
    // Our own proxy rather than libsecret's process-wide one, so that forgetting it really reconnects.
    m_service.reset(
        secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
    if (!m_service)
        return std::unexpected("the Secret Service is not available: " + failure_of(error, "no answer").text);
    return m_service.get();
}

void LibsecretCredentialStore::forget_service()
{
    m_service.reset();
}

// Two runs at most: if attempt 0 loses the connection, the proxy is dropped and attempt 1 opens a
// new one; a second loss is returned as an error. Failing to open the service ends the loop at
// once. The lock spans both attempts, so no other thread can drop the handle while op uses it.
template <typename T, typename Op> std::expected<T, std::string> LibsecretCredentialStore::call(Op const& op)
{
    std::lock_guard lock(m_mutex);
    for (int attempt = 0;; ++attempt) {
        auto handle = service();
        if (!handle)
            return std::unexpected(handle.error());
        std::expected<T, Failure> outcome = op(*handle);
        if (outcome) {
            if constexpr (std::is_void_v<T>)
                return {};
            else
                return std::move(*outcome);
        }
        if (!outcome.error().connection_lost || attempt > 0)
            return std::unexpected(outcome.error().text);
        forget_service();
    }
}

std::expected<std::optional<std::string>, std::string> LibsecretCredentialStore::load(
    std::string const& service, std::string const& account)
{
    using Value = std::optional<std::string>;
    return call<Value>([&](SecretService* handle) -> std::expected<Value, Failure> {
        auto items
            = search(handle, service, account, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS));
        if (!items)
            return std::unexpected(items.error());
        // Nothing stored is a success with an empty optional, which lets the caller tell it from a
        // keyring failure.
        if (!items->get())
            return Value {};
        auto* item = SECRET_ITEM(items->get()->data);
        // The search has already asked for unlocking, so an item still locked here means that did
        // not happen, for example because the prompt was dismissed.
        if (secret_item_get_locked(item))
            return fail<Value>(kLockedRead);
        // Returns null while the item's secret is not loaded, even if the search was asked to load
        // it; the secret is then fetched explicitly and read again.
        std::unique_ptr<SecretValue, SecretValueUnref> value(secret_item_get_secret(item));
        if (!value) {
            ErrorPtr error;
            if (!secret_item_load_secret_sync(item, nullptr, error.out()))
                return std::unexpected(failure_of(error, "the refresh token could not be read"));
            value.reset(secret_item_get_secret(item));
        }
        if (!value)
            return fail<Value>("the refresh token could not be read");
        gsize length = 0;
        char const* bytes = secret_value_get(value.get(), &length);
        // Built from pointer and length, so a secret containing zero bytes comes back whole;
        // save() likewise passes the size.
        return Value { std::string(bytes, length) };
    });
}

std::expected<void, std::string> LibsecretCredentialStore::save(
    std::string const& service, std::string const& account, std::string const& secret)
{
    return call<void>([&](SecretService* handle) -> std::expected<void, Failure> {
        auto attributes = attributes_for(service, account);
        std::unique_ptr<SecretValue, SecretValueUnref> value(
            secret_value_new(secret.data(), gssize(secret.size()), "text/plain"));
        // Only a display name for keyring managers; lookups go by the attributes.
        std::string label = service + " (" + account + ")";
        ErrorPtr error;
        // Storing under the same attributes replaces the item's secret; a locked collection is unlocked first.
        if (!secret_service_store_sync(handle, credential_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                label.c_str(), value.get(), nullptr, error.out()))
            return std::unexpected(failure_of(error, "the refresh token could not be stored"));
        return {};
    });
}

// Deletes all matching items, duplicates included, and succeeds when there are none. It stops at
// the first locked or failing item, leaving the earlier ones deleted; a retry searches afresh and
// so meets only what remains.
std::expected<void, std::string> LibsecretCredentialStore::clear(std::string const& service, std::string const& account)
{
    return call<void>([&](SecretService* handle) -> std::expected<void, Failure> {
        auto items = search(handle, service, account, SecretSearchFlags(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_ALL));
        if (!items)
            return std::unexpected(items.error());
        for (GList* at = items->get(); at; at = at->next) {
            auto* item = SECRET_ITEM(at->data);
            if (secret_item_get_locked(item))
                return fail<void>(kLockedClear);
            ErrorPtr error;
            if (!secret_item_delete_sync(item, nullptr, error.out()))
                return std::unexpected(failure_of(error, "the refresh token could not be deleted"));
        }
        // Only an entry that is really gone counts as cleared.
        auto left = search(handle, service, account, SECRET_SEARCH_ALL);
        if (!left)
            return std::unexpected(left.error());
        // The second search leaves out SECRET_SEARCH_UNLOCK and so raises no further prompt; a
        // leftover item counts as a failure whether it is locked or not.
        if (left->get())
            return fail<void>("the refresh token is still in the keyring after deleting it");
        return {};
    });
}

} // namespace cantora::platform::linux_backend
