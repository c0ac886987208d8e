#include "platform/linux/libsecret_credential_store.h"
#include <libsecret/secret.h>
#include <memory>

namespace cantora::platform::linux_backend {

namespace {

// Items carry `service` and `account` so that `secret-tool lookup service S account A` finds them.
SecretSchema const* credential_schema()
{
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

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

std::string take_error(GError* error, char const* fallback)
{
    std::string text = error && error->message && *error->message ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

std::expected<std::unique_ptr<SecretService, GObjectUnref>, std::string> open_service()
{
    GError* error = nullptr;
    auto* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        return std::unexpected("the Secret Service is not available: " + take_error(error, "no answer"));
    return std::unique_ptr<SecretService, GObjectUnref>(service);
}

std::unique_ptr<GHashTable, HashTableUnref> attributes_for(std::string const& service, std::string const& account)
{
    return std::unique_ptr<GHashTable, HashTableUnref>(
        secret_attributes_build(credential_schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

} // namespace

std::expected<std::optional<std::string>, std::string> LibsecretCredentialStore::load(std::string const& service, std::string const& account)
{
    auto handle = open_service();
    if (!handle)
        return std::unexpected(handle.error());
    auto attributes = attributes_for(service, account);
    GError* error = nullptr;
    std::unique_ptr<SecretValue, SecretValueUnref> value(
        secret_service_lookup_sync(handle->get(), credential_schema(), attributes.get(), nullptr, &error));
    if (error)
        return std::unexpected(take_error(error, "the secret could not be read"));
    if (!value)
        return std::optional<std::string> {};
    gsize length = 0;
    char const* bytes = secret_value_get(value.get(), &length);
    return std::optional<std::string> { std::string(bytes, length) };
}

std::expected<void, std::string> LibsecretCredentialStore::save(std::string const& service, std::string const& account, std::string const& secret)
{
    auto handle = open_service();
    if (!handle)
        return std::unexpected(handle.error());
    auto attributes = attributes_for(service, account);
    std::unique_ptr<SecretValue, SecretValueUnref> value(secret_value_new(secret.data(), gssize(secret.size()), "text/plain"));
    std::string label = service + " (" + account + ")";
    GError* error = nullptr;
    // Storing under the same attributes replaces the item's secret.
    if (!secret_service_store_sync(handle->get(), credential_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
            label.c_str(), value.get(), nullptr, &error))
        return std::unexpected(take_error(error, "the secret could not be stored"));
    return {};
}

std::expected<void, std::string> LibsecretCredentialStore::clear(std::string const& service, std::string const& account)
{
    auto handle = open_service();
    if (!handle)
        return std::unexpected(handle.error());
    auto attributes = attributes_for(service, account);
    GError* error = nullptr;
    // FALSE without an error means there was nothing to delete, which counts as done.
    if (!secret_service_clear_sync(handle->get(), credential_schema(), attributes.get(), nullptr, &error) && error)
        return std::unexpected(take_error(error, "the secret could not be deleted"));
    return {};
}

} // namespace cantora::platform::linux_backend
