#pragma once
// The Secret Service (gnome-keyring, KWallet, KeePassXC) through libsecret. Event-loop thread.
// Every call opens its own connection to the service and drops it at the end: nothing is cached,
// so another program may change the entry between calls.
#include "platform/credential_store.h"

namespace cantora::platform::linux_backend {

class LibsecretCredentialStore final : public CredentialStore {
public:
    std::expected<std::optional<std::string>, std::string> load(std::string const& service, std::string const& account) override;
    std::expected<void, std::string> save(std::string const& service, std::string const& account, std::string const& secret) override;
    std::expected<void, std::string> clear(std::string const& service, std::string const& account) override;
};

} // namespace cantora::platform::linux_backend
