#pragma once
// A secret store entry addressed by service and account (Credential Manager on Windows, Secret Service on Linux).
#include <expected>
#include <optional>
#include <string>

namespace cantora::platform {

// Any thread (the I/O pool: a call may wait on an unlock prompt); implementations serialise their own
// calls, read the entry fresh every time and cache no secret.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // No entry is not an error: it answers std::nullopt.
    virtual std::expected<std::optional<std::string>, std::string> load(
        std::string const& service, std::string const& account)
        = 0;
    virtual std::expected<void, std::string> save(
        std::string const& service, std::string const& account, std::string const& secret)
        = 0;
    // Clearing an entry that does not exist succeeds.
    virtual std::expected<void, std::string> clear(std::string const& service, std::string const& account) = 0;
};

} // namespace cantora::platform
