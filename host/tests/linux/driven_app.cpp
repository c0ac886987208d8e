/*
 * Runs the real application for the Linux tests and drives its windows over WebDriver. start()
 * records the profile and the launch mode, then launch() either spawns WebKitWebDriver and lets it
 * start the app, or spawns the app itself and attaches a driver to its inspector address. Both
 * ways finish in find_windows(), which fills the map from window label to driver handle that
 * in_window() and invoke() depend on. Each spawned program leads its own process group, so
 * end_group() can end it together with its helpers. Folders and the error log outlive a restart
 * and go only with the DrivenApp object.
 */
#include "linux/driven_app.h"
#include "platform/linux/libsecret_credential_store.h"
#include "session/session_commands.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace cantora::app_tests {

namespace {

// Binding to port 0 makes the kernel pick an unused loopback port, which getsockname() reads back.
// The socket is closed before returning so that the program given the number can bind it itself.
int free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace

// Polls every 50 ms and stops at the first true, so a condition that consumes something, such as a
// waitpid() that reaps, is not run again after it succeeds. The limit is checked only between
// calls and does not interrupt a slow condition.
bool wait_until(std::function<bool()> const& condition, std::chrono::seconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last try after the deadline, so a condition that came true during the final sleep still
    // counts, and a zero limit still tests once.
    return condition();
}

std::string artifacts_dir()
{
    char const* dir = std::getenv("CANTORA_ARTIFACTS_DIR");
    return dir && *dir ? dir : ::testing::TempDir();
}

// Inherited entries whose name is overridden are dropped before the new ones are added, so no
// overridden name appears twice. With { "A", "2" } an inherited "A=1" is left out and "A=2" goes
// at the end.
std::vector<std::string> environment_with(std::map<std::string, std::string> const& overrides)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        if (!overrides.contains(std::string(text.substr(0, text.find('=')))))
            env.emplace_back(text);
    }
    for (auto const& [name, value] : overrides)
        env.push_back(name + "=" + value);
    return env;
}

std::expected<std::string, std::string> make_temp_dir(std::string const& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    // mkdtemp() replaces the six X characters in place, so pattern holds the real path afterwards.
    // The caller owns the folder and has to remove it.
    if (!mkdtemp(pattern.data()))
        return std::unexpected("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    return pattern;
}

// Takes args and env by value because posix_spawnp() wants mutable char pointers; these point into
// the two vectors, which must stay unchanged until the call returns. args needs at least the
// program name. An empty output or errors path leaves that stream inherited.
pid_t spawn_group(
    std::vector<std::string> args, std::vector<std::string> env, std::string const& output, std::string const& errors)
{
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered after the child's own pid, which is why the returned pid
    // also serves as the group id in end_group().
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Appending, unlike standard output above, keeps what earlier starts wrote when the same log
    // is passed again.
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = 0;
    // posix_spawnp() returns an error number rather than -1, so any non-zero result means failure.
    int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : pid;
}

void end_group(pid_t leader)
{
    // Also a guard on the negation below: 0 would signal the caller's own group, and -1 would turn
    // into process 1.
    if (leader <= 0)
        return;
    kill(-leader, SIGTERM);
    // The leader is collected first because a zombie still counts as a group member and would keep
    // the probe below succeeding. If it was already reaped, waitpid() fails at once and the rest
    // of the group is still handled.
    waitpid(leader, nullptr, 0);
    // Signal 0 delivers nothing and only tells whether the group still has members. Those left
    // after ten seconds are killed.
    if (!wait_until([&] { return kill(-leader, 0) != 0; }, std::chrono::seconds(10))) {
        kill(-leader, SIGKILL);
        wait_until([&] { return kill(-leader, 0) != 0; }, std::chrono::seconds(5));
    }
}

std::string app_executable()
{
    char const* installed = std::getenv("CANTORA_APP_EXECUTABLE");
    return installed && *installed ? installed : CANTORA_EXECUTABLE;
}

std::expected<std::unique_ptr<DrivenApp>, std::string> DrivenApp::start(
    Profile profile, Launch launch, std::string executable, std::vector<std::string> arguments)
{
    if (!std::getenv("DISPLAY"))
        return std::unexpected(std::string("no DISPLAY: run inside scripts/headless or host/tests/run-linux-tests.sh"));
    std::unique_ptr<DrivenApp> app(new DrivenApp());
    app->m_executable = executable.empty() ? app_executable() : std::move(executable);
    app->m_arguments = std::move(arguments);
    // A non-empty m_inspector is what marks the by_test mode for launch(). It is set once, so
    // later starts use the same address.
    if (launch == Launch::by_test)
        app->m_inspector = "127.0.0.1:" + std::to_string(free_port());
    if (profile == Profile::new_user) {
        auto home = make_temp_dir("cantora-new-user-");
        if (!home)
            return std::unexpected(home.error());
        // Stored before anything else can fail, so that an early return destroys app and its
        // destructor removes the folder.
        app->m_home = *home;
        for (char const* dir : { "data", "cache", "config" })
            std::filesystem::create_directories(*home + "/" + dir);

        // A new user has no refresh token yet; an earlier test's sign-in may have left one in this session's keyring.
        platform::linux_backend::LibsecretCredentialStore keyring;
        if (auto cleared = keyring.clear(session::credential_service(), session::credential_account); !cleared)
            return std::unexpected("the keyring is not usable: " + cleared.error());
    }

    if (auto launched = app->launch(); !launched)
        return std::unexpected(launched.error());
    return app;
}

// Used for the first start and for later ones; it reads only members, so a restarted app gets the
// same folders, arguments and inspector address.
std::expected<void, std::string> DrivenApp::launch()
{
    std::map<std::string, std::string> folders;
    if (!m_home.empty())
        folders = { { "XDG_DATA_HOME", m_home + "/data" }, { "XDG_CACHE_HOME", m_home + "/cache" },
            { "XDG_CONFIG_HOME", m_home + "/config" } };
    if (!m_inspector.empty()) {
        folders["WEBKIT_INSPECTOR_SERVER"] = m_inspector;
        // The log folder is made once per DrivenApp, and later starts append to the same file.
        if (m_errors.empty()) {
            auto dir = make_temp_dir("cantora-stderr-");
            if (!dir)
                return std::unexpected(dir.error());
            m_errors = *dir + "/stderr.log";
        }
        std::vector<std::string> argv { m_executable, "--automation" };
        argv.insert(argv.end(), m_arguments.begin(), m_arguments.end());
        m_app = spawn_group(argv, environment_with(folders), "", m_errors);
        if (m_app < 0)
            return std::unexpected(std::string("the app could not be started"));
        return attach();
    }
    int port = free_port();
    // Here the driver starts the app, so the folder overrides are handed to the driver for the app
    // to inherit. m_app stays -1 in this mode.
    m_driver = spawn_group({ "WebKitWebDriver", "--port=" + std::to_string(port) }, environment_with(folders));
    if (m_driver < 0)
        return std::unexpected(std::string("WebKitWebDriver could not be started (package webkit2gtk-driver)"));
    m_client = std::make_unique<testing::WebDriverClient>(port);
    if (!wait_until([&] { return m_client->ready(); }))
        return std::unexpected(std::string("WebKitWebDriver did not answer"));
    std::vector<std::string> args { "--automation" };
    args.insert(args.end(), m_arguments.begin(), m_arguments.end());
    if (auto started = m_client->start_session(m_executable, args); !started)
        return std::unexpected(started.error());

    return find_windows();
}

std::expected<void, std::string> DrivenApp::find_windows()
{
    // Both windows become browsing contexts once their documents have the IPC object.
    wait_until([&] {
        // Each poll starts from nothing, so handles from an incomplete earlier pass do not linger.
        // The loop leaves the driver on whichever window it visited last, so call in_window()
        // before using the client.
        m_handles.clear();
        auto handles = m_client->window_handles();
        if (!handles)
            return false;
        for (auto const& handle : *handles) {
            if (!m_client->switch_to(handle))
                continue;
            auto label = m_client->execute("return window.__CANTORA_IPC__ ? window.__CANTORA_IPC__.label : null;");
            if (label && label->is_string())
                m_handles[label->get<std::string>()] = handle;
        }
        return m_handles.size() == 2;
    });
    if (m_handles.size() != 2)
        return std::unexpected(std::string("the driver did not see both windows"));
    return {};
}

void DrivenApp::quit()
{
    // The session is closed while its driver is still running, then the driver's group ends and
    // then the app's. Resetting the pids to -1 makes a second call harmless, which the destructor
    // relies on.
    if (m_client)
        (void)m_client->end_session();
    m_client.reset();
    end_group(m_driver);
    m_driver = -1;
    end_group(m_app);
    m_app = -1;
    m_handles.clear();
}

std::expected<void, std::string> DrivenApp::restart()
{
    // The app is ended by SIGTERM before its driver goes, so it gets to shut down by itself. The
    // profile folder stays, so the new run sees the old run's data.
    if (auto ended = end_app(); !ended)
        return ended;
    quit();
    return launch();
}

namespace {

// Alive and not yet a zombie waiting for its parent (the driver) to collect it.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos)
        return false;
    // The command name may itself contain spaces or brackets, so the state is found from the last
    // bracket: in "12 (a) b) S 1" it is the S two characters after it.
    return line.size() > line.rfind(')') + 2 && line[line.rfind(')') + 2] != 'Z';
}

} // namespace

// An app the test started is known by m_app; one started by the driver is looked up by name in the
// driver's group. Nothing is reaped here, which is why running() treats a zombie as ended.
std::expected<void, std::string> DrivenApp::end_app()
{
    // The kernel keeps 15 characters of a command's name.
    std::vector<pid_t> apps = m_app > 0
        ? std::vector<pid_t> { m_app }
        : group_processes(std::filesystem::path(m_executable).filename().string().substr(0, 15));
    if (apps.empty())
        return std::unexpected(std::string("the app's process was not found"));
    for (pid_t pid : apps)
        kill(pid, SIGTERM);
    if (!wait_until([&] { return std::ranges::none_of(apps, running); }, std::chrono::seconds(20)))
        return std::unexpected(std::string("the app did not end on SIGTERM"));
    return {};
}

// Needs an app that is this process's child, since only a parent can collect an exit status. A
// non-zero exit code is returned as a value; death by signal is an error. The driver is left
// running.
std::expected<int, std::string> DrivenApp::wait_for_end(std::chrono::seconds limit)
{
    if (m_app <= 0)
        return std::unexpected(std::string("only an app the test started can be waited for"));
    int status = -1;
    if (!wait_until([&] { return waitpid(m_app, &status, WNOHANG) == m_app; }, limit))
        return std::unexpected(std::string("the app did not end"));
    // Its web and network processes end with it; the group's leader is gone.
    end_group(m_app);
    m_app = -1;
    if (!WIFEXITED(status))
        return std::unexpected("the app ended by signal " + std::to_string(WTERMSIG(status)));
    return WEXITSTATUS(status);
}

// For use after wait_for_end(), which leaves m_app at -1: launch() overwrites m_app without ending
// what it named. The old driver is replaced in attach().
std::expected<void, std::string> DrivenApp::start_again()
{
    m_client.reset();
    m_handles.clear();
    return launch();
}

// Holds the output of all starts so far, and is empty when the driver started the app, as no log
// is kept then.
std::string DrivenApp::standard_error() const
{
    std::ifstream in(m_errors);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<pid_t> DrivenApp::web_processes() const
{
    return group_processes("WebKitWebProces"); // the kernel keeps 15 characters
}

std::expected<void, std::string> DrivenApp::reattach()
{
    if (m_app <= 0)
        return std::unexpected(std::string("only an app the test started can be attached to again"));
    return attach();
}

// A fresh driver and a session with the running app at its remote-inspector address.
std::expected<void, std::string> DrivenApp::attach()
{
    // Only the driver's group is ended; the app leads a group of its own and keeps running.
    if (m_driver > 0)
        end_group(m_driver);
    int port = free_port();
    m_driver = spawn_group({ "WebKitWebDriver", "--port=" + std::to_string(port) }, environment_with({}));
    if (m_driver < 0)
        return std::unexpected(std::string("WebKitWebDriver could not be started (package webkit2gtk-driver)"));
    m_client = std::make_unique<testing::WebDriverClient>(port);
    if (!wait_until([&] { return m_client->ready(); }))
        return std::unexpected(std::string("WebKitWebDriver did not answer"));
    std::expected<void, std::string> attached = std::unexpected(std::string("not tried"));
    // A freshly spawned app may not be listening yet, so attaching is retried, and the last error
    // is kept for the message.
    wait_until(
        [&] { return (attached = m_client->attach_session(m_inspector)).has_value(); }, std::chrono::seconds(20));
    if (!attached)
        return std::unexpected("attaching to the app: " + attached.error());
    return find_windows();
}

std::vector<pid_t> DrivenApp::group_processes(std::string const& wanted) const
{
    std::vector<pid_t> found;
    if (m_driver <= 0)
        return found;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator("/proc", error)) {
        auto name = entry.path().filename().string();
        // Only the all-digit entries of /proc are processes. One that ends during the scan yields
        // an empty command and so does not match.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        if (command != wanted)
            continue;
        pid_t pid = pid_t(std::stol(name));
        // The group check keeps out processes of the same name from other runs: the app's group if
        // the test started it, otherwise the driver's.
        if (getpgid(pid) == (m_app > 0 ? m_app : m_driver))
            found.push_back(pid);
    }
    return found;
}

DrivenApp::~DrivenApp()
{
    // Processes end first, because they could still be writing to the folders removed next.
    quit();
    if (!m_home.empty())
        std::filesystem::remove_all(m_home);
    if (!m_errors.empty())
        std::filesystem::remove_all(std::filesystem::path(m_errors).parent_path());
}

std::expected<void, std::string> DrivenApp::in_window(std::string const& label)
{
    if (!m_handles.contains(label))
        return std::unexpected("no window labelled " + label);
    return m_client->switch_to(m_handles[label]);
}

std::expected<std::string, std::string> DrivenApp::wait_for(std::string const& xpath, std::chrono::seconds limit)
{
    std::expected<std::string, std::string> found = std::unexpected(std::string());
    wait_until(
        [&] {
            found = m_client->find_element("xpath", xpath);
            return found.has_value();
        },
        limit);
    if (!found)
        return std::unexpected("no element " + xpath + ": " + found.error());
    return found;
}

// A missing window, a driver failure and a rejected command all come back as { "err": text }, so
// callers can compare one shape. A command without a result gives { "ok": null }, because JSON
// would drop an undefined value along with its key.
Json DrivenApp::invoke(std::string const& label, std::string const& name, Json args)
{
    if (auto switched = in_window(label); !switched)
        return Json { { "err", switched.error() } };
    auto answer = m_client->execute_async(R"(
const done = arguments[arguments.length - 1];
window.__CANTORA_IPC__.invoke(arguments[0], arguments[1]).then(
  (value) => done({ ok: value === undefined ? null : value }),
  (error) => done({ err: String(error) }));
)",
        Json::array({ name, std::move(args) }));
    return answer ? *answer : Json { { "err", answer.error() } };
}

// A failed script also gives null, so it cannot be told from one that returned null.
Json DrivenApp::script(std::string const& script, Json args)
{
    auto value = m_client->execute(script, std::move(args));
    return value ? *value : Json(nullptr);
}

std::expected<std::string, std::string> DrivenApp::save_screenshot(std::string const& name)
{
    // Fonts loaded and two frames painted, so the picture shows what a person sees.
    auto painted = m_client->execute_async(R"(
const done = arguments[arguments.length - 1];
document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
)");
    if (!painted)
        return std::unexpected(painted.error());
    auto png = m_client->screenshot_png();
    if (!png)
        return std::unexpected(png.error());
    std::string path = artifacts_dir() + "/" + name;
    std::ofstream(path, std::ios::binary) << *png;
    return path;
}

} // namespace cantora::app_tests
