#pragma once
// Small reply and request helpers shared by the route files. Pure functions over httplib objects.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace devservice {

inline void reply_json(httplib::Response& res, int status, const nlohmann::json& body)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

inline void reply_error(httplib::Response& res, int status, const std::string& code, const std::string& message)
{
    reply_json(res, status, { { "error", code }, { "message", message } });
}

inline void reply_html(httplib::Response& res, int status, const std::string& html)
{
    res.status = status;
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.set_content(html, "text/html; charset=utf-8");
}

// The request body as a JSON object, or a 400 answer already written.
inline std::optional<nlohmann::json> json_body(const httplib::Request& req, httplib::Response& res)
{
    auto body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        reply_error(res, 400, "bad_request", "The request body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

inline std::string string_field(const nlohmann::json& body, const char* name)
{
    const auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

inline std::string param(const httplib::Request& req, const char* name)
{
    return req.has_param(name) ? req.get_param_value(name) : std::string();
}

class Service;
using ServiceRoute = void (*)(Service&, const httplib::Request&, httplib::Response&);

// An httplib handler that passes each request on to a route function together with the service.
inline httplib::Server::Handler with_service(Service& service, ServiceRoute route)
{
    return [&service, route](const httplib::Request& req, httplib::Response& res) { route(service, req, res); };
}

} // namespace devservice
