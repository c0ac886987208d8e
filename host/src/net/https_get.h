#pragma once
// A GET over HTTPS only (redirects too), reporting the announced length and each piece as it arrives.
// Worker threads; blocks until the answer is complete.
#include "net/http_client.h"
#include <cstdint>
#include <functional>
#include <optional>

namespace cantora::net {

struct HttpsGet {
    std::string url;
    HeaderList headers;
    std::string test_ca_file; // for tests: the one certificate trusted instead of the system's; empty: the system's
    std::size_t max_bytes { 256 * 1024 * 1024 };
    std::function<void(std::optional<std::uint64_t> content_length)> on_start;
    std::function<void(std::size_t chunk_length)> on_chunk;
};

std::expected<HttpResponse, std::string> https_get(HttpsGet const& get);

} // namespace cantora::net
