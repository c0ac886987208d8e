#pragma once
// The real executable started through WebKitWebDriver, with both windows found by their IPC label, and the
// process tools the tests around it share. Test thread only.
#include "linux/webdriver_client.h"
#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace cantora::app_tests {

// Polls `condition` every 50 ms until it holds or `limit` has passed.
bool wait_until(std::function<bool()> const& condition, std::chrono::seconds limit = std::chrono::seconds(30));

// The executable the tests start: $CANTORA_APP_EXECUTABLE (an installed program), else the one built here.
std::string app_executable();

// $CANTORA_ARTIFACTS_DIR, else the test's temporary folder.
std::string artifacts_dir();

// This process's environment with `overrides` set.
std::vector<std::string> environment_with(std::map<std::string, std::string> const& overrides);

// A new folder under the system's temporary folder, named `prefix` plus a unique suffix.
std::expected<std::string, std::string> make_temp_dir(std::string const& prefix);

// Starts `args` in a process group of its own with `env`; standard output goes to `output` and standard error
// is added to the end of `errors` when given. Returns -1 when it cannot be started.
pid_t spawn_group(std::vector<std::string> args, std::vector<std::string> env, std::string const& output = "",
    std::string const& errors = "");

// Ends a process group started by spawn_group and waits until none of it is left.
void end_group(pid_t leader);

// Whose profile the app starts with.
enum class Profile {
    new_user,     // fresh data, cache and config folders (so empty local storage), no refresh token in the keyring
    session_user, // this session's own folders and keyring, left as they are
};

// Who starts the app.
enum class Launch {
    by_driver, // WebKitWebDriver starts it (and ends it with its session)
    by_test,   // the test starts it with a remote-inspector address and a driver attaches to it, so the app
               // outlives a session that WebKit ends (as it does when a controlled view's web process dies)
};

// Tear-down ends the driver's process group, so the app never outlives its owner.
class DrivenApp {
public:
    // `executable` is the program to start (app_executable() when empty); `arguments` follow --automation.
    static std::expected<std::unique_ptr<DrivenApp>, std::string> start(Profile profile = Profile::new_user,
        Launch launch = Launch::by_driver, std::string executable = "", std::vector<std::string> arguments = {});
    ~DrivenApp();
    // Quits the app as a desktop does (SIGTERM: the host's own way out, which writes what the documents stored
    // first), waits until it has ended, and starts it again for the same user: same folders, same keyring.
    std::expected<void, std::string> restart();
    // Profile::new_user only: the user's data folder (XDG_DATA_HOME).
    std::string data_dir() const { return m_home.empty() ? std::string() : m_home + "/data"; }
    // Launch::by_test only: the app's process, for ending it as a desktop would.
    pid_t process() const { return m_app; }
    // Launch::by_test only: waits until the app has ended by itself and answers its exit status.
    std::expected<int, std::string> wait_for_end(std::chrono::seconds limit = std::chrono::seconds(30));
    // Starts the app again for the same user after it has ended.
    std::expected<void, std::string> start_again();
    // Launch::by_test only: what the app (every start of it) wrote to standard error so far.
    std::string standard_error() const;
    DrivenApp(DrivenApp const&) = delete;
    DrivenApp& operator=(DrivenApp const&) = delete;

    testing::WebDriverClient& driver() { return *m_client; }
    // The new user's home folder (data, cache and config below it); empty for the session's own user.
    std::string const& home() const { return m_home; }
    // Makes the window with that label ("main", "overlay") the driver's current one.
    std::expected<void, std::string> in_window(std::string const& label);
    // The first element matching `xpath` in the current window, once there is one.
    std::expected<std::string, std::string> wait_for(
        std::string const& xpath, std::chrono::seconds limit = std::chrono::seconds(30));
    // Calls the host through the IPC of the window with that label: {"ok": value} or {"err": text}, also when
    // the window or the driver fails.
    Json invoke(std::string const& label, std::string const& name, Json args = Json::object());
    // Runs `script` in the current window and returns its value (null when the script failed).
    Json script(std::string const& script, Json args = Json::array());
    // Saves a screenshot of the current window as artifacts_dir()/`name`; returns the path.
    std::expected<std::string, std::string> save_screenshot(std::string const& name);
    // The process ids of the app's web processes (WebKitWebProcess in the driver's process group).
    std::vector<pid_t> web_processes() const;
    // A new driver session with the running app, for when WebKit ended the old one (it does so when a
    // controlled view's web process dies).
    std::expected<void, std::string> reattach();

private:
    DrivenApp() = default;
    std::expected<void, std::string> launch();
    std::expected<void, std::string> find_windows();
    std::vector<pid_t> group_processes(std::string const& command) const;
    std::expected<void, std::string> attach();
    std::expected<void, std::string> end_app();
    void quit();

    std::string m_executable;
    std::vector<std::string> m_arguments;
    pid_t m_driver { -1 };
    pid_t m_app { -1 };      // Launch::by_test only
    std::string m_inspector; // its remote-inspector address
    std::string m_errors;    // Launch::by_test: the file its standard error goes to
    std::string m_home;      // empty for the session's own user
    std::unique_ptr<testing::WebDriverClient> m_client;
    std::map<std::string, std::string> m_handles; // label -> window handle
};

} // namespace cantora::app_tests
