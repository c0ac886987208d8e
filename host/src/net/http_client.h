#pragma once
// One HTTP exchange with libcurl, redirects followed by hand so that every hop is checked against the
// caller's scope. Worker threads; blocks until the answer is complete or the request is cancelled.
#include <atomic>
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

std::expected<HttpResponse, std::string> perform_http(HttpRequest request, ScopeCheck const& scope, std::atomic<bool> const& cancelled);

} // namespace cantora::net
