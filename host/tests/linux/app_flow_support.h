#pragma once
// What the app-flow tests need around the real app: the development service on the address compiled into
// the document, and the app started through WebKitWebDriver as a new user would meet it. Test thread only.
#include "linux/webdriver_client.h"
#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cantora::flow_tests {

// Polls `condition` every 50 ms until it holds or `limit` has passed.
bool wait_until(std::function<bool()> const& condition, std::chrono::seconds limit = std::chrono::seconds(30));

// $CANTORA_ARTIFACTS_DIR, else the test's temporary folder.
std::string artifacts_dir();

// This process's environment with `overrides` set.
std::vector<std::string> environment_with(std::map<std::string, std::string> const& overrides);

// cantora-devservice on 127.0.0.1:`port` with a fresh data folder and the given seeded account.
class DevService {
public:
    static std::expected<std::unique_ptr<DevService>, std::string> start(int port, std::string const& email, std::string const& password);
    ~DevService();
    DevService(DevService const&) = delete;
    DevService& operator=(DevService const&) = delete;

private:
    DevService() = default;
    pid_t m_pid { -1 };
    std::string m_data;
};

// The real executable under WebKitWebDriver, started as a new user: fresh data, cache and config folders
// (so empty local storage) and no refresh token in the keyring. Tear-down ends the driver's process group,
// so the app never outlives the test.
class DrivenApp {
public:
    static std::expected<std::unique_ptr<DrivenApp>, std::string> start();
    ~DrivenApp();
    // Quits the app and starts it again for the same user: same folders, same keyring.
    std::expected<void, std::string> restart();
    DrivenApp(DrivenApp const&) = delete;
    DrivenApp& operator=(DrivenApp const&) = delete;

    testing::WebDriverClient& driver() { return *m_client; }
    // Makes the window with that label ("main", "overlay") the driver's current one.
    std::expected<void, std::string> in_window(std::string const& label);
    // The first element matching `xpath` in the current window, once there is one.
    std::expected<std::string, std::string> wait_for(std::string const& xpath, std::chrono::seconds limit = std::chrono::seconds(30));
    // Runs `script` in the current window and returns its value (null when the script failed).
    Json script(std::string const& script, Json args = Json::array());
    // Saves a screenshot of the current window as artifacts_dir()/`name`; returns the path.
    std::expected<std::string, std::string> save_screenshot(std::string const& name);

private:
    DrivenApp() = default;
    std::expected<void, std::string> launch();
    void quit();

    pid_t m_driver { -1 };
    std::string m_home;
    std::unique_ptr<testing::WebDriverClient> m_client;
    std::map<std::string, std::string> m_handles; // label -> window handle
};

} // namespace cantora::flow_tests
