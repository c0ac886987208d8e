/*
 * Drives a browser by turning each call into one blocking HTTP exchange with a WebDriver server on
 * the local machine. Commands build a path and an optional JSON body, and request sends them and
 * hands back the reply's "value" member or an error text. Starting or attaching a session stores
 * its id, which goes into the path of the later commands, so one of the two must succeed first;
 * only ready works without it. The strings find_element returns are passed back in to click, type
 * into or read an element.
 */
#include "linux/webdriver_client.h"
#include "net/base64.h"
#include <curl/curl.h>

namespace cantora::testing {

namespace {

// libcurl may call this several times for one reply, so the pieces are appended. Returning any
// count other than the bytes received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

WebDriverClient::WebDriverClient(int port)
    : m_base("http://127.0.0.1:" + std::to_string(port))
{
}

// A destructor has no way to report an error, so the result is dropped. After an explicit
// end_session the id is empty and nothing is sent.
WebDriverClient::~WebDriverClient()
{
    if (!m_session.empty())
        (void)end_session();
}

// A null body sends no payload. Three kinds of failure become error text: the transfer itself, a
// reply that is not JSON, and a status of 400 or above. Each call uses a fresh curl handle, so no
// option leaks from one command into the next.
std::expected<Json, std::string> WebDriverClient::request(
    std::string const& method, std::string const& path, Json const* body)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return std::unexpected(std::string("curl_easy_init failed"));
    // payload must live until the transfer is done, because CURLOPT_POSTFIELDS keeps the pointer
    // and does not copy the text.
    std::string url = m_base + path, answer, payload = body ? body->dump() : "";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // Seconds for the whole exchange, so a driver that hangs fails the test instead of blocking it
    // forever.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    if (body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
        // curl_easy_setopt is variadic and reads a long here, hence the cast.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(payload.size()));
    }
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // The handle only refers to the header list, so the list is freed after the transfer and not
    // before.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        return std::unexpected(std::string("webdriver unreachable: ") + curl_easy_strerror(code));
    // The false argument turns parse exceptions off; bad input gives a discarded value, which is
    // tested next.
    Json parsed = Json::parse(answer, nullptr, false);
    if (parsed.is_discarded())
        return std::unexpected("webdriver answered no JSON: " + answer);
    if (status >= 400)
        return std::unexpected("webdriver error " + std::to_string(status) + ": " + parsed.dump());
    // A reply without "value" becomes JSON null, so callers have one shape to handle.
    return parsed.contains("value") ? parsed["value"] : Json(nullptr);
}

bool WebDriverClient::ready()
{
    // A failed request and a status object without "ready" both count as not ready, which lets a
    // caller poll while the driver starts.
    auto status = request("GET", "/status", nullptr);
    return status && status->value("ready", false);
}

std::expected<void, std::string> WebDriverClient::start_session(
    std::string const& binary, std::vector<std::string> const& args)
{
    // In these nested braces a list of pairs that begin with a string becomes a JSON object, while
    // args becomes an array.
    Json body = { { "capabilities",
        { { "alwaysMatch", { { "webkitgtk:browserOptions", { { "binary", binary }, { "args", args } } } } } } } };
    auto value = request("POST", "/session", &body);
    if (!value)
        return std::unexpected(value.error());
    // A failed request leaves the earlier id in place; a reply without an id leaves it empty,
    // which is reported as an error.
    m_session = value->value("sessionId", "");
    if (m_session.empty())
        return std::unexpected("no session id in " + value->dump());
    return {};
}

// Differs from start_session only in the browser option: the driver is given an address to connect
// to instead of a program to launch.
std::expected<void, std::string> WebDriverClient::attach_session(std::string const& target_address)
{
    Json body = { { "capabilities",
        { { "alwaysMatch", { { "webkitgtk:browserOptions", { { "targetAddress", target_address } } } } } } } };
    auto value = request("POST", "/session", &body);
    if (!value)
        return std::unexpected(value.error());
    m_session = value->value("sessionId", "");
    if (m_session.empty())
        return std::unexpected("no session id in " + value->dump());
    return {};
}

std::expected<void, std::string> WebDriverClient::end_session()
{
    auto value = request("DELETE", "/session/" + m_session, nullptr);
    // Cleared before the result is looked at, so the destructor does not try again after a failed
    // delete.
    m_session.clear();
    if (!value)
        return std::unexpected(value.error());
    return {};
}

std::expected<std::vector<std::string>, std::string> WebDriverClient::window_handles()
{
    auto value = request("GET", "/session/" + m_session + "/window/handles", nullptr);
    if (!value)
        return std::unexpected(value.error());
    return value->get<std::vector<std::string>>();
}

// The driver remembers the choice, and later scripts, screenshots and element commands apply to
// this window.
std::expected<void, std::string> WebDriverClient::switch_to(std::string const& handle)
{
    Json body = { { "handle", handle } };
    auto value = request("POST", "/session/" + m_session + "/window", &body);
    if (!value)
        return std::unexpected(value.error());
    return {};
}

// WebDriver runs the script as a function body, so it needs a return statement to yield a value;
// args reach it as arguments.
std::expected<Json, std::string> WebDriverClient::execute(std::string const& script, Json args)
{
    Json body = { { "script", script }, { "args", std::move(args) } };
    return request("POST", "/session/" + m_session + "/execute/sync", &body);
}

// The result is what the script passes to its callback, and this call blocks until then or until a
// timeout ends it.
std::expected<Json, std::string> WebDriverClient::execute_async(std::string const& script, Json args)
{
    Json body = { { "script", script }, { "args", std::move(args) } };
    return request("POST", "/session/" + m_session + "/execute/async", &body);
}

std::expected<std::string, std::string> WebDriverClient::screenshot_png()
{
    auto value = request("GET", "/session/" + m_session + "/screenshot", nullptr);
    if (!value)
        return std::unexpected(value.error());
    if (!value->is_string())
        return std::unexpected("no screenshot in " + value->dump());
    // The picture travels as base64 text inside the JSON. The decoded bytes may contain zeros, so
    // use the string's size and not a terminator.
    return net::base64_decode(value->get<std::string>());
}

std::expected<std::string, std::string> WebDriverClient::find_element(
    std::string const& strategy, std::string const& selector)
{
    Json body = { { "using", strategy }, { "value", selector } };
    auto value = request("POST", "/session/" + m_session + "/element", &body);
    if (!value)
        return std::unexpected(value.error());
    // The order matters: begin() may be read only once the value is known to be an object with a
    // member.
    if (!value->is_object() || value->empty() || !value->begin()->is_string())
        return std::unexpected("no element reference in " + value->dump());
    // The reference's key is the W3C element identifier; it is the object's only member.
    return value->begin()->get<std::string>();
}

std::expected<void, std::string> WebDriverClient::click(std::string const& element)
{
    // The protocol wants a JSON object in each POST, even for a command without parameters, so an
    // empty one is sent instead of a null body.
    Json body = Json::object();
    auto value = request("POST", "/session/" + m_session + "/element/" + element + "/click", &body);
    if (!value)
        return std::unexpected(value.error());
    return {};
}

std::expected<void, std::string> WebDriverClient::send_keys(std::string const& element, std::string const& text)
{
    Json body = { { "text", text } };
    auto value = request("POST", "/session/" + m_session + "/element/" + element + "/value", &body);
    if (!value)
        return std::unexpected(value.error());
    return {};
}

std::expected<void, std::string> WebDriverClient::clear(std::string const& element)
{
    Json body = Json::object();
    auto value = request("POST", "/session/" + m_session + "/element/" + element + "/clear", &body);
    if (!value)
        return std::unexpected(value.error());
    return {};
}

std::expected<std::string, std::string> WebDriverClient::text(std::string const& element)
{
    auto value = request("GET", "/session/" + m_session + "/element/" + element + "/text", nullptr);
    if (!value)
        return std::unexpected(value.error());
    // A value that is not a string, such as null, reads as empty text and not as an error.
    return value->is_string() ? value->get<std::string>() : std::string();
}

// WebDriver answers null for an attribute the element does not have, which becomes an empty string
// here, so a caller cannot tell a missing attribute from an empty one.
std::expected<std::string, std::string> WebDriverClient::attribute(std::string const& element, std::string const& name)
{
    auto value = request("GET", "/session/" + m_session + "/element/" + element + "/attribute/" + name, nullptr);
    if (!value)
        return std::unexpected(value.error());
    return value->is_string() ? value->get<std::string>() : std::string();
}

} // namespace cantora::testing
