#pragma once
// One HTTP exchange with libcurl, redirects followed by hand so that every hop is checked against the
// caller's scope. Worker threads; blocks until the answer is complete or the request is cancelled.
#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cantora::net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method { "GET" };
    std::string url;
    HeaderList headers;
    std::optional<std::string> body;
};

struct HttpResponse {
    long status { 0 };
    std::string status_text;
    std::string url; // after redirects
    HeaderList headers;
    std::string body;
};

inline constexpr std::size_t kMaxResponseBytes = 64 * 1024 * 1024;
inline constexpr int kMaxRedirects = 20;
inline constexpr std::string_view kCancelledText = "Request cancelled";

// Answers the URL to use for a hop (normalized) or the refusal.
using ScopeCheck = std::function<std::expected<std::string, std::string>(std::string_view url)>;

// Time limits of one exchange, redirects included: a server that stops sending (or a request body that
// stops going out) for `stall` ends it, and so does `total`; both as network errors.
struct HttpLimits {
    std::chrono::milliseconds connect { std::chrono::seconds(30) };
    std::chrono::milliseconds stall { std::chrono::seconds(30) };
    std::chrono::milliseconds total { std::chrono::minutes(5) };
};

std::expected<HttpResponse, std::string> perform_http(
    HttpRequest request, ScopeCheck const& scope, std::atomic<bool> const& cancelled, HttpLimits const& limits = {});

} // namespace cantora::net
