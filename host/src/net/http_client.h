#pragma once
// The host's one HTTP client: one exchange with libcurl, redirects followed by hand so that every hop is
// checked against the caller's scope, with time limits, a size limit, cancellation and progress. Worker
// threads; blocks until the answer is complete, refused or cancelled.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cantora::net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Fits every answer the documents ask for (lyrics, the service's JSON, sign-in); downloads name their own.
inline constexpr std::size_t kDefaultMaxResponseBytes = 2 * 1024 * 1024;

struct HttpRequest {
    std::string method { "GET" };
    std::string url;
    HeaderList headers;
    std::optional<std::string> body;
    // A longer answer body ends the exchange with "the answer is larger than …".
    std::size_t max_bytes { kDefaultMaxResponseBytes };
};

struct HttpResponse {
    long status { 0 };
    std::string status_text;
    std::string url; // after redirects
    HeaderList headers;
    std::string body;
};

inline constexpr int kMaxRedirects = 20;
inline constexpr std::string_view kCancelledText = "Request cancelled";

// Answers the URL to use for a hop (normalized) or the refusal.
using ScopeCheck = std::function<std::expected<std::string, std::string>(std::string_view url)>;

// Time limits of one exchange, redirects included: a server that stops sending (or a request body that
// stops going out) for `stall` ends it, and so does `total`, however much the answer announces; both as
// network errors. With `min_bytes_per_second`, so does a hop whose bytes over the last `rate_window` came
// slower than that: a slow line gets its time, a trickle does not.
struct HttpLimits {
    std::chrono::milliseconds connect { std::chrono::seconds(30) };
    std::chrono::milliseconds stall { std::chrono::seconds(30) };
    std::chrono::milliseconds total { std::chrono::minutes(5) };
    std::uint64_t min_bytes_per_second { 0 };
    std::chrono::milliseconds rate_window { std::chrono::seconds(60) };
};

// How an exchange is carried out beyond the request itself.
struct HttpTransfer {
    HttpLimits limits;
    // For tests: the one certificate trusted instead of the system's; empty: the system's.
    std::string ca_file;
    // The final answer's announced length, once, before its first piece; then each piece as it arrives.
    std::function<void(std::optional<std::uint64_t> content_length)> on_start;
    std::function<void(std::size_t chunk_length)> on_chunk;
};

// "2 MiB", "512 KiB", "1000 bytes".
std::string byte_size_text(std::size_t bytes);

std::expected<HttpResponse, std::string> perform_http(HttpRequest request, ScopeCheck const& scope,
    std::atomic<bool> const& cancelled, HttpTransfer const& transfer = {});

std::expected<HttpResponse, std::string> perform_http(
    HttpRequest request, ScopeCheck const& scope, std::atomic<bool> const& cancelled, HttpLimits const& limits);

} // namespace cantora::net
