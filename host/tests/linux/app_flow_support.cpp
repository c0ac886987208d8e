/*
 * Helpers for tests that drive the running app through its windows and run the development service
 * beside it. The page helpers locate elements by XPath or run JavaScript, and report trouble as
 * gtest failures. `record_event` must come before `seen` for the same window and event, because
 * the two share a list kept on the page. `DevService::start` checks the port, spawns the service
 * and waits for its log to say it is listening; the destructor ends the process and deletes its
 * folder.
 */
#include "linux/app_flow_support.h"
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CANTORA_DEVSERVICE_PATH
#define CANTORA_DEVSERVICE_PATH ""
#endif

namespace cantora::flow_tests {

using namespace cantora::app_tests;

namespace {

// A non-empty environment variable wins over the path set at build time; one that is set but empty
// is ignored.
std::string devservice_path()
{
    if (char const* path = std::getenv("CANTORA_DEVSERVICE_BIN"); path && *path)
        return path;
    return CANTORA_DEVSERVICE_PATH;
}

// Binds the way a server does (SO_REUSEADDR), so only a live listener counts as taken.
bool port_is_free(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // Closed before returning, since the service has to bind this same port next.
    close(fd);
    return free;
}

// A file that does not exist yet reads as empty text, which lets `start` poll the log before the
// service has created it.
std::string read_text(std::string const& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

// Waits for the element, so `click` and `type` need no wait of their own. A timeout is recorded
// but does not stop the test, and the caller goes on with an empty id.
std::string element(DrivenApp& app, std::string const& xpath)
{
    auto found = app.wait_for(xpath);
    EXPECT_TRUE(found) << found.error();
    return found.value_or("");
}

void click(DrivenApp& app, std::string const& xpath)
{
    auto clicked = app.driver().click(element(app, xpath));
    EXPECT_TRUE(clicked) << xpath << ": " << clicked.error();
}

void type(DrivenApp& app, std::string const& xpath, std::string const& text)
{
    auto typed = app.driver().send_keys(element(app, xpath), text);
    EXPECT_TRUE(typed) << xpath << ": " << typed.error();
}

// Looks once, without waiting, and gives empty text for a missing element as well as an empty one.
// Wait for the element first where that matters.
std::string text_of(DrivenApp& app, std::string const& xpath)
{
    auto text = app.script(R"(
const node = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
return node ? node.innerText : '';
)",
        Json::array({ xpath }));
    return text.is_string() ? text.get<std::string>() : "";
}

// Returns once the main view is there. A failed ASSERT leaves only this function, so the calling
// test continues unless it checks for the failure.
void sign_in(DrivenApp& app)
{
    auto switched = app.in_window("main");
    ASSERT_TRUE(switched) << switched.error();
    type(app, kEmailField, kEmail);
    type(app, kPasswordField, kPassword);
    click(app, kSignIn);
    ASSERT_TRUE(app.wait_for("//*[@data-testid='main-view']")) << "the main view did not appear after signing in";
}

void seed_lyrics_cache(DrivenApp& app, Json const& entries)
{
    auto switched = app.in_window("main");
    ASSERT_TRUE(switched) << switched.error();
    // Replaces the whole stored cache. Each entry is wrapped with the current time, so `{"a": r}`
    // is stored as `{"a": {at: now, r: r}}`.
    auto seeded = app.script(R"(
const cache = {};
for (const [song, r] of Object.entries(arguments[0])) cache[song] = { at: Date.now(), r };
localStorage.setItem('cantora.lyrics.v1', JSON.stringify(cache));
return true;
)",
        Json::array({ entries }));
    ASSERT_EQ(seeded, true);
}

void record_event(DrivenApp& app, std::string const& label, std::string const& event)
{
    auto switched = app.in_window(label);
    ASSERT_TRUE(switched) << switched.error();
    // The last argument is the driver's callback, called only after `listen` has resolved, so
    // events sent after this function returns are recorded. A rejection comes back as a string,
    // fails the comparison with true and is printed. Call it once per window and event: a second
    // call empties the list but adds another listener.
    auto answer = app.driver().execute_async(R"(
const done = arguments[arguments.length - 1];
window.__seen = window.__seen || {};
window.__seen[arguments[0]] = [];
window.__CANTORA_IPC__.listen(arguments[0], (e) => window.__seen[e.event].push(e.payload)).then(() => done(true), (e) => done(String(e)));
)",
        Json::array({ event }));
    ASSERT_TRUE(answer && *answer == true) << (answer ? answer->dump() : answer.error());
}

// An empty array can mean no events, no recording or a window that could not be reached. The
// driver stays in the window `label` afterwards.
Json seen(DrivenApp& app, std::string const& label, std::string const& event)
{
    if (!app.in_window(label))
        return Json::array();
    auto payloads = app.script("return ((window.__seen || {})[arguments[0]] || []);", Json::array({ event }));
    return payloads.is_array() ? payloads : Json::array();
}

std::expected<std::unique_ptr<DevService>, std::string> DevService::start(
    int port, std::string const& email, std::string const& password, std::vector<std::string> const& options)
{
    if (devservice_path().empty())
        return std::unexpected(std::string("cantora-devservice was not built (or set CANTORA_DEVSERVICE_BIN)"));
    if (!port_is_free(port))
        return std::unexpected("port " + std::to_string(port)
            + " on 127.0.0.1 is taken: the document talks to the development service there, so stop whatever listens "
              "on it (another `make run`?) and run again");
    auto data = make_temp_dir("cantora-flow-service-");
    if (!data)
        return std::unexpected(data.error());
    // From here on each early return destroys `service`, which ends the process and removes the
    // folder.
    std::unique_ptr<DevService> service(new DevService());
    service->m_data = *data;
    std::string log = *data + "/stdout.log";
    auto env = environment_with({ { "CANTORA_DEV_EMAIL", email }, { "CANTORA_DEV_PASSWORD", password } });
    std::vector<std::string> args = { devservice_path(), "--port", std::to_string(port), "--data", *data };
    args.insert(args.end(), options.begin(), options.end());
    service->m_pid = spawn_group(std::move(args), env, log);
    if (service->m_pid < 0)
        return std::unexpected("cannot start " + devservice_path());
    std::string listening = "listening on http://127.0.0.1:" + std::to_string(port);
    bool exited = false;
    bool up = wait_until(
        [&] {
            // WNOHANG keeps the poll from blocking. An early exit ends the wait at once instead of
            // after 20 seconds, and `exited` tells it apart from success, as both return true. The
            // child is reaped by then, so its pid is forgotten because the system may reuse it.
            if (waitpid(service->m_pid, nullptr, WNOHANG) == service->m_pid) {
                exited = true;
                service->m_pid = -1;
                return true;
            }
            return read_text(log).contains(listening);
        },
        std::chrono::seconds(20));
    // The log is read into the error before `service` is destroyed and its folder goes with it.
    if (exited || !up)
        return std::unexpected("the development service did not start: " + read_text(log));
    return service;
}

std::string DevService::output() const
{
    return read_text(m_data + "/stdout.log");
}

DevService::~DevService()
{
    // The process goes first, as it keeps its data and log in the folder removed next.
    end_group(m_pid);
    if (!m_data.empty())
        std::filesystem::remove_all(m_data);
}

} // namespace cantora::flow_tests
