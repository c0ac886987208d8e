/*
 * Offers HTTP requests as the commands http.fetch and http.cancel. A fetch is decoded and checked
 * against the allowed scope, gets a cancel flag in InFlight, and then runs on an I/O thread, which
 * answers with JSON. A cancel finds the flag by window label and request id and sets it; the
 * transfer notices this and ends, and the fetch itself reports the cancellation. InFlight is
 * shared by both handlers and the running requests, so it lives until the last of them is done.
 */
#include "net/http_facility.h"
#include "base/config.h"
#include "base/host_context.h"
#include "commands/args.h"
#include "net/base64.h"
#include "net/url_scope.h"
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace cantora::net {

namespace {

constexpr std::string_view kFetch = "http.fetch";

bool valid_method(std::string const& method)
{
    if (method.empty() || method.size() > 32)
        return false;
    // Read as unsigned char because std::isalnum is undefined for negative values.
    for (unsigned char c : method)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    return true;
}

} // namespace

// Builds the request from the caller's JSON and stops at the first argument that does not fit,
// with an error that names it. Headers, maxBytes and body may be left out; without maxBytes the
// default of HttpRequest applies.
std::expected<FetchCall, std::string> decode_fetch_args(Json const& json)
{
    commands::Args args(kFetch, json);
    FetchCall call;
    auto rid = args.number("rid");
    if (!rid)
        return std::unexpected(rid.error());
    call.rid = *rid;
    auto method = args.string("method");
    if (!method)
        return std::unexpected(method.error());
    if (!valid_method(*method))
        return std::unexpected(args.error("method", "not an HTTP method: " + *method));
    // Upper case from here on, since the HTTP client compares methods exactly: "head" would not be
    // recognised as HEAD.
    for (auto& c : *method)
        c = char(std::toupper((unsigned char)c));
    call.request.method = *method;
    auto url = args.string("url");
    if (!url)
        return std::unexpected(url.error());
    call.request.url = *url;

    if (auto const* headers = args.find("headers"); headers && !headers->is_null()) {
        if (!headers->is_array())
            return std::unexpected(args.error("headers", "expected a list of [name, value] pairs"));
        for (auto const& pair : *headers) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                return std::unexpected(args.error("headers", "expected a list of [name, value] pairs"));
            call.request.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
    }
    auto max_bytes = args.optional_number("maxBytes");
    if (!max_bytes)
        return std::unexpected(max_bytes.error());
    if (*max_bytes) {
        double limit = **max_bytes;
        // Numbers arrive as double, so fractions such as 1.5 have to be refused before the
        // conversion to a size.
        if (limit < 1 || limit > double(kMaxFetchBytes) || limit != std::floor(limit))
            return std::unexpected(
                args.error("maxBytes", "expected a whole number of bytes from 1 to " + std::to_string(kMaxFetchBytes)));
        call.request.max_bytes = std::size_t(limit);
    }
    auto body = args.optional_string("body");
    if (!body)
        return std::unexpected(body.error());
    if (*body) {
        // The body travels as base64 because a JSON string cannot hold arbitrary bytes.
        auto bytes = base64_decode(**body);
        if (!bytes)
            return std::unexpected(args.error("body", bytes.error()));
        call.request.body = std::move(*bytes);
    }
    return call;
}

Json response_json(HttpResponse const& response)
{
    Json out = Json::object();
    out["status"] = response.status;
    out["statusText"] = response.status_text;
    out["url"] = response.url;
    // A list of pairs instead of an object, so that repeated names such as Set-Cookie all survive,
    // in the order received.
    Json headers = Json::array();
    for (auto const& [name, value] : response.headers)
        headers.push_back(Json::array({ name, value }));
    out["headers"] = std::move(headers);
    out["body"] = base64_encode(response.body);
    return out;
}

namespace {

// Requests in flight, by calling window and request id. Event-loop thread and workers, under the mutex.
class InFlight {
public:
    std::shared_ptr<std::atomic<bool>> start(std::string const& key)
    {
        std::lock_guard lock(m_mutex);
        auto flag = std::make_shared<std::atomic<bool>>(false);
        // If the key is already in use, the new flag takes the place of the old one.
        m_requests[key] = flag;
        return flag;
    }
    void finish(std::string const& key, std::shared_ptr<std::atomic<bool>> const& flag)
    {
        std::lock_guard lock(m_mutex);
        // Erases only the caller's own flag. An earlier request under the same key that ends late
        // must not remove the entry of the one that replaced it.
        if (auto it = m_requests.find(key); it != m_requests.end() && it->second == flag)
            m_requests.erase(it);
    }
    void cancel(std::string const& key)
    {
        std::lock_guard lock(m_mutex);
        // An unknown key is no error: the request may have finished just before.
        if (auto it = m_requests.find(key); it != m_requests.end())
            it->second->store(true, std::memory_order_release);
    }
    void cancel_all()
    {
        std::lock_guard lock(m_mutex);
        for (auto& [key, flag] : m_requests)
            flag->store(true, std::memory_order_release);
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> m_requests;
};

// Request ids are chosen by each window, so the label keeps two windows that use the same id
// apart. Both commands must build the key here, or a cancel would miss its request.
std::string request_key(std::string const& label, double rid)
{
    return label + "#" + Json(rid).dump();
}

// Held only by the table's handlers: when the table goes away (the host is closing), running requests end
// instead of holding up the I/O pool's threads.
struct CancelOnClose {
    std::shared_ptr<InFlight> in_flight;
    ~CancelOnClose() { in_flight->cancel_all(); }
};

} // namespace

void register_http_facility(FacilityTable& table, HostContext& context)
{
    auto in_flight = std::make_shared<InFlight>();
    // Captured by the fetch handler but not by the queued work. If running requests held it too,
    // its destructor would wait for the very requests it is meant to end.
    auto close_guard = std::make_shared<CancelOnClose>(in_flight);
    table.add(std::string(kFetch),
        [&context, in_flight, close_guard](CallOrigin const& origin, Json const& args, Respond respond) {
            auto call = decode_fetch_args(args);
            if (!call)
                return respond(std::unexpected(call.error()));
            // The queued work keeps this reference, so the context and its configuration must
            // outlive every request.
            auto const& allow = context.config->http_allow;
            // Refused before any work is queued.
            if (auto scoped = check_http_scope(allow, call->request.method, call->request.url); !scoped)
                return respond(std::unexpected(scoped.error()));
            auto key = request_key(origin.label, call->rid);
            // Entered before the work is queued, so a cancel that arrives while the request still
            // waits for a thread finds the flag.
            auto cancelled = in_flight->start(key);
            context.executor->spawn_io(
                [&allow, in_flight, key, cancelled, request = std::move(call->request), respond]() mutable {
                    // A redirect is held to the rules of the method first asked for.
                    auto scope = [&allow, method = request.method](
                                     std::string_view url) { return check_http_scope(allow, method, url); };
                    auto response = perform_http(std::move(request), scope, *cancelled);
                    // Removed before the answer goes out, so the id is free again when the caller
                    // hears of it.
                    in_flight->finish(key, cancelled);
                    if (!response)
                        return respond(std::unexpected(response.error()));
                    respond(response_json(*response));
                });
        });
    table.add_sync("http.cancel", [in_flight](CallOrigin const& origin, Json const& json) -> commands::CommandResult {
        commands::Args args("http.cancel", json);
        auto rid = args.number("rid");
        if (!rid)
            return std::unexpected(rid.error());
        // Only sets the flag and returns at once; the answer to the fetch still comes from its own
        // thread.
        in_flight->cancel(request_key(origin.label, *rid));
        return nullptr;
    });
}

} // namespace cantora::net
