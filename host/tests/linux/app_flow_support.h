#pragma once
// What the app-flow tests need around the real app besides DrivenApp: the development service on the address
// compiled into the document. Test thread only.
#include "linux/driven_app.h"
#include <expected>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cantora::flow_tests {

// The development service's port the document is built against, the account the tests seed in it, and the
// sign-in view's fields.
inline constexpr int kServicePort = 8787;
inline constexpr char const* kEmail = "singer@cantora.test";
inline constexpr char const* kPassword = "morning-toast-42";
inline constexpr char const* kEmailField = "//input[@name='email']";
inline constexpr char const* kPasswordField = "//input[@name='password']";
inline constexpr char const* kSignIn = "//button[@type='submit' and normalize-space()='Sign in']";

// What a person does in the app's current window. The first three fail the running test when the element never
// comes; text_of answers the element's rendered text (innerText), "" when there is no such element.
std::string element(app_tests::DrivenApp& app, std::string const& xpath);
void click(app_tests::DrivenApp& app, std::string const& xpath);
void type(app_tests::DrivenApp& app, std::string const& xpath, std::string const& text);
std::string text_of(app_tests::DrivenApp& app, std::string const& xpath);

// Signs in from the main window's sign-in view with the seeded account and waits for the main view.
void sign_in(app_tests::DrivenApp& app);
// Lyrics found on an earlier day: served from the cache, so the stage draws without asking LRCLIB on the
// internet. `entries` maps song keys to lyrics results.
void seed_lyrics_cache(app_tests::DrivenApp& app, Json const& entries);
// Keeps every payload of `event` that reaches the window in window.__seen[event].
void record_event(app_tests::DrivenApp& app, std::string const& label, std::string const& event);
// The payloads of `event` that reached the window so far.
Json seen(app_tests::DrivenApp& app, std::string const& label, std::string const& event);

// cantora-devservice on 127.0.0.1:`port` with a fresh data folder and the given seeded account; `options` are
// further command-line options (`--lrclib-fixtures DIR`).
class DevService {
public:
    static std::expected<std::unique_ptr<DevService>, std::string> start(
        int port, std::string const& email, std::string const& password, std::vector<std::string> const& options = {});
    ~DevService();
    // What the service printed so far (its addresses, the release certificate's path).
    std::string output() const;
    DevService(DevService const&) = delete;
    DevService& operator=(DevService const&) = delete;

private:
    DevService() = default;
    pid_t m_pid { -1 };
    std::string m_data;
};

} // namespace cantora::flow_tests
