#pragma once
// A small W3C WebDriver client over libcurl, enough to drive the real windows through WebKitWebDriver.
// Test thread.
#include "base/json.h"
#include <expected>
#include <string>
#include <vector>

namespace cantora::testing {

class WebDriverClient {
public:
    explicit WebDriverClient(int port);
    ~WebDriverClient();

    // Creates a session whose browser is `binary` started with `args`.
    std::expected<void, std::string> start_session(std::string const& binary, std::vector<std::string> const& args);
    // A session with a browser that runs already, at its remote-inspector address ("host:port").
    std::expected<void, std::string> attach_session(std::string const& target_address);
    std::expected<void, std::string> end_session();

    std::expected<std::vector<std::string>, std::string> window_handles();
    std::expected<void, std::string> switch_to(std::string const& handle);
    std::expected<Json, std::string> execute(std::string const& script, Json args = Json::array());
    // The script's last argument is the callback that ends it.
    std::expected<Json, std::string> execute_async(std::string const& script, Json args = Json::array());
    std::expected<std::string, std::string> screenshot_png(); // decoded bytes

    // Elements of the current window, found by a W3C locator strategy ("css selector", "xpath").
    std::expected<std::string, std::string> find_element(std::string const& strategy, std::string const& selector);
    std::expected<void, std::string> click(std::string const& element);
    // Types `text` into the element as key presses.
    std::expected<void, std::string> send_keys(std::string const& element, std::string const& text);
    std::expected<void, std::string> clear(std::string const& element);
    std::expected<std::string, std::string> text(std::string const& element);
    std::expected<std::string, std::string> attribute(std::string const& element, std::string const& name);

    // Is the driver answering at all?
    bool ready();

private:
    std::expected<Json, std::string> request(std::string const& method, std::string const& path, Json const* body);

    std::string m_base;
    std::string m_session;
};

} // namespace cantora::testing
