#pragma once
// A small W3C WebDriver client over libcurl, enough to drive the real windows through WebKitWebDriver.
// Test thread.
#include "json/json.h"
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
    std::expected<void, std::string> end_session();

    std::expected<std::vector<std::string>, std::string> window_handles();
    std::expected<void, std::string> switch_to(std::string const& handle);
    std::expected<Json, std::string> execute(std::string const& script, Json args = Json::array());
    // The script's last argument is the callback that ends it.
    std::expected<Json, std::string> execute_async(std::string const& script, Json args = Json::array());
    std::expected<std::string, std::string> screenshot_png(); // decoded bytes

    // Is the driver answering at all?
    bool ready();

private:
    std::expected<Json, std::string> request(std::string const& method, std::string const& path, Json const* body);

    std::string m_base;
    std::string m_session;
};

} // namespace cantora::testing
