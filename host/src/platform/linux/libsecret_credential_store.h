#pragma once
// The Secret Service (gnome-keyring, KWallet, KeePassXC) through libsecret. Any thread: calls are
// serialised under a mutex. One connection and one Secret Service session serve every call (a session
// per call piled up in the daemon); the entry itself is searched for afresh each time, so another
// program may change it between calls. A locked keyring is unlocked through the desktop's prompt where
// it can be; an item that stays locked is an error, never "no entry".
#include "platform/credential_store.h"
#include "platform/linux/glib_handles.h"
#include <mutex>

typedef struct _SecretService SecretService;

namespace cantora::platform::linux_backend {

class LibsecretCredentialStore final : public CredentialStore {
public:
    LibsecretCredentialStore() = default;
    LibsecretCredentialStore(LibsecretCredentialStore const&) = delete;
    LibsecretCredentialStore& operator=(LibsecretCredentialStore const&) = delete;

    std::expected<std::optional<std::string>, std::string> load(
        std::string const& service, std::string const& account) override;
    std::expected<void, std::string> save(
        std::string const& service, std::string const& account, std::string const& secret) override;
    std::expected<void, std::string> clear(std::string const& service, std::string const& account) override;

private:
    // Runs `op` on the open service under the mutex; once more on a fresh connection when `op` reports
    // the old one gone (the daemon restarted).
    template <typename T, typename Op> std::expected<T, std::string> call(Op const& op);
    std::expected<SecretService*, std::string> service();
    void forget_service();

    std::mutex m_mutex;
    ObjectPtr<SecretService> m_service; // under m_mutex
};

} // namespace cantora::platform::linux_backend
